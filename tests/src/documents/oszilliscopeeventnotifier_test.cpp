/*
 * Checks that the notifier turns oscilloscope reports into command events for the document's event
 * handler. The events are posted, not sent, so they reach the recorder when DeliverPostedEvents
 * runs, in the order of the reports. After Revoke, reports produce no events.
 */
#include "src/documents/oszilliscopeeventnotifier.h"
#include "tests/support/testfamilydocument.h"

#include <wx/app.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class ScopeEventRecorder : public wxEvtHandler {
public:
    ScopeEventRecorder()
    {
        // Keeps the event id and its number in order of arrival, so one comparison covers the
        // kind, the value and the sequence.
        Bind(EVT_SCOPE_NOTIFICATION, [this](wxCommandEvent& event) { received.emplace_back(event.GetId(), event.GetInt()); });
    }
    std::vector<std::pair<int, int>> received;
};

TEST(OszilliscopeEventNotifier, PostsOneEventPerReportInSlotOrder)
{
    ScopeEventRecorder document;
    OszilliscopeEventNotifier notifier(&document);

    notifier.OnScopeStarted(1);
    notifier.OnScopeStopped(2);
    notifier.OnScopeError(3);
    notifier.OnScopeUpdate(1);
    notifier.OnScopeStatusRead();
    notifier.OnScopeInfoRead();
    // Posted: nothing arrives before the event loop runs.
    EXPECT_TRUE(document.received.empty());
    lmtest::DeliverPostedEvents();

    using Events = std::vector<std::pair<int, int>>;
    // The update was given 1 but arrives with 0. The two read reports have no argument and carry 0
    // as well.
    EXPECT_EQ((Events{{6047, 1}, {6048, 2}, {6049, 3}, {6050, 0}, {6052, 0}, {6053, 0}}), document.received);
}

// The update only asks the views to refresh: its value is never passed on.
TEST(OszilliscopeEventNotifier, TheUpdateCarriesZeroWhateverItIsGiven)
{
    ScopeEventRecorder document;
    OszilliscopeEventNotifier notifier(&document);
    for (int value : {0, 1, -1, 4201})
        notifier.OnScopeUpdate(value);
    lmtest::DeliverPostedEvents();

    using Events = std::vector<std::pair<int, int>>;
    EXPECT_EQ((Events{{6050, 0}, {6050, 0}, {6050, 0}, {6050, 0}}), document.received);
}

TEST(OszilliscopeEventNotifier, PostsNothingOnceRevoked)
{
    ScopeEventRecorder document;
    OszilliscopeEventNotifier notifier(&document);
    // Revoked before the first report, so this covers later reports and not events already queued.
    notifier.Revoke();
    notifier.OnScopeStarted(0);
    notifier.OnScopeInfoRead();
    lmtest::DeliverPostedEvents();
    EXPECT_TRUE(document.received.empty());
}

} // namespace
