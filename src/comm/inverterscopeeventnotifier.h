// How a communication thread reports on the drive's internal oscilloscope. The
// document's implementation turns each call into one event posted to itself, so
// every call returns at once and may come from the communication thread.
#pragma once

class InverterScopeEventNotifier {
public:
    virtual ~InverterScopeEventNotifier() = default;

    virtual void OnScopeStarted(int result) = 0;
    virtual void OnScopeStopped(int result) = 0;
    virtual void OnScopeError(int code) = 0;
    // Something the views show changed (the connection's state); the value is
    // not passed on.
    virtual void OnScopeUpdate(int value) = 0;
    // The status and settings records in the sample store are fresh.
    virtual void OnScopeStatusRead() = 0;
    // The information record in the sample store is fresh.
    virtual void OnScopeInfoRead() = 0;
};
