// A scope notifier that keeps every call, for tests of the internal oscilloscope.
#pragma once

#include "src/comm/inverterscopeeventnotifier.h"

#include <string>
#include <utility>
#include <vector>

namespace zsptest {

using ScopeCall = std::pair<std::string, int>;
using ScopeCalls = std::vector<ScopeCall>;

// Each callback appends its name and an integer to one shared list, so a test can check the order
// of the calls as well as their values. Status and info reads bring no value and are stored with
// 0.
class RecordingScopeNotifier : public InverterScopeEventNotifier {
public:
    void OnScopeStarted(int result) override { calls.emplace_back("started", result); }
    void OnScopeStopped(int result) override { calls.emplace_back("stopped", result); }
    void OnScopeError(int code) override { calls.emplace_back("error", code); }
    void OnScopeUpdate(int connected) override { calls.emplace_back("connection", connected); }
    void OnScopeStatusRead() override { calls.emplace_back("status", 0); }
    void OnScopeInfoRead() override { calls.emplace_back("info", 0); }

    // The calls of one kind only.
    ScopeCalls Only(const std::string& name) const
    {
        // The matches are copied in call order; a name that was not recorded gives an empty list.
        ScopeCalls found;
        for (const ScopeCall& call : calls)
            if (call.first == name)
                found.push_back(call);
        return found;
    }

    ScopeCalls calls;
};

} // namespace zsptest
