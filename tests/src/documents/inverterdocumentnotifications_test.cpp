/*
 * Checks how an inverter document tells windows about changes and write answers, and what an edit
 * does on its way through SetParameterProperty. Recorders register for an event id and a parameter
 * id; the document only posts to them, so a test calls DeliverPostedEvents before it looks at what
 * arrived. Lasting registrations, one-shot write answers and scope results each have their own
 * listener list, and unregistering a handler clears it from all three. The edit cases sit in a
 * table, and each one prepares a document and then checks it.
 */
#include "tests/support/controlwarninganswer.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <initializer_list>
#include <utility>

namespace {

using lmtest::DeliverPostedEvents;
using lmtest::NotificationRecorder;
using lmtest::TestFamilyDocument;
using Notification = NotificationRecorder::Notification;
using Notifications = std::vector<Notification>;

// An arbitrary event id, as a window would choose for itself; tests that need a second one use the
// number after it.
constexpr int kEvent = 7001;

void AddObject(TestFamilyDocument& doc, lmx::ParameterId id,
               std::initializer_list<std::pair<const wchar_t*, lm::Variant>> properties)
{
    InverterParameterObjectVector& vector = *doc.GetParameterVector();
    vector.Create(id, nullptr);
    for (const auto& property : properties)
        vector.SetProperty(id, property.first, property.second, lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    // Clears the marks of the whole vector, not just of this object, so later marks come from the
    // edit under test. An object added after an edit would wipe that edit's mark, so tests add
    // their objects first.
    vector.MarkAllUnmodified(nullptr);
}

// ---- Registration and delivery ----

TEST(InverterDocumentNotifications, ArriveLaterInRegistrationOrderAndOncePerTriple)
{
    TestFamilyDocument doc;
    NotificationRecorder first;
    NotificationRecorder second;
    // The second window registers first, so an order by window or by address could not pass for
    // the order of registration.
    doc.RegisterListener(&second, kEvent, 0x20005);
    doc.RegisterListener(&first, kEvent, 0x20005);
    // Repeats the first registration exactly and must not count again. Another event id, as on the
    // next line, makes a separate registration, which gives three notifications in total rather
    // than four.
    doc.RegisterListener(&second, kEvent, 0x20005);
    doc.RegisterListener(&second, kEvent + 1, 0x20005);
    // Each recorder only knows its own arrivals, so a shared list is needed to see the order
    // between windows. The id field holds the window's number, 1 or 2, instead of a parameter id.
    Notifications order;
    second.onNotification = [&order](const Notification& n) { order.push_back({n.eventId, 2, 0}); };
    first.onNotification = [&order](const Notification& n) { order.push_back({n.eventId, 1, 0}); };

    EXPECT_EQ(3u, doc.NotifyParameterChanged(0x20005));
    // Posted, not sent: nothing has arrived while the operation ran.
    EXPECT_TRUE(order.empty());
    DeliverPostedEvents();

    EXPECT_EQ((Notifications{{kEvent, 2, 0}, {kEvent, 1, 0}, {kEvent + 1, 2, 0}}), order);
    EXPECT_EQ((Notifications{{kEvent, 0x20005, 0}}), first.received);
}

TEST(InverterDocumentNotifications, HandlerMayCallBackIntoTheDocument)
{
    TestFamilyDocument doc;
    AddObject(doc, 0x20005, {{L"value", lm::Variant(1.0)}});
    NotificationRecorder window;
    doc.RegisterListener(&window, kEvent, 0x20005);
    window.onNotification = [&doc, &window](const Notification& n) {
        // The handler also receives the notification for 0x20006 that it posts itself. Without
        // this check it would post the next one each time and the delivery would never end.
        if (n.id != 0x20005)
            return;
        // Registering and editing from inside a delivery is what windows do.
        doc.RegisterListener(&window, kEvent, 0x20006);
        doc.NotifyParameterChanged(0x20006);
    };

    doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(2.0), false, nullptr, 0);
    // One call is enough for both: what a handler posts during delivery arrives in the same run.
    DeliverPostedEvents();

    EXPECT_EQ((Notifications{{kEvent, 0x20005, 0}, {kEvent, 0x20006, 0}}), window.received);
}

// Registrations without the number of their write (the second family's)
// wait for the next answer of their id.
TEST(InverterDocumentNotifications, TwoOneShotRegistrationsBothGetTheFirstAnswerOnly)
{
    TestFamilyDocument doc;
    NotificationRecorder a;
    NotificationRecorder b;
    doc.RegisterWriteReplyListener(&a, 11, 0x20005);
    doc.RegisterWriteReplyListener(&b, 12, 0x20005);
    // Belongs to another id, so neither answer for 0x20005 may use it up.
    doc.RegisterWriteReplyListener(&b, 13, 0x20006);

    doc.ReportWriteResult(0x20005, 3);
    // By now the first answer has removed both registrations, so this success reaches nobody and
    // the recorders keep the single offline error that code 3 was turned into.
    doc.ReportWriteResult(0x20005, 0);
    DeliverPostedEvents();

    EXPECT_EQ((Notifications{{11, 0x20005, InverterDocument::ErrorOffline}}), a.received);
    EXPECT_EQ((Notifications{{12, 0x20005, InverterDocument::ErrorOffline}}), b.received);
    // Stops the test on an empty list, because the next line reads its first element.
    ASSERT_EQ(1u, doc.GetWriteReplyListeners().size());
    EXPECT_EQ(0x20006u, doc.GetWriteReplyListeners()[0].id);
}

// Writes of one id under way at once, each registered with the number of its
// request: an answer reaches the registration of its own write only, in
// whatever window; a registration for an earlier write of the id, whose answer
// can no longer come (a set point replaced while it waited), is dropped
// unanswered; one for a later write waits for its own.
TEST(InverterDocumentNotifications, EachNumberedWriteGetsItsOwnAnswer)
{
    TestFamilyDocument doc;
    NotificationRecorder item;
    NotificationRecorder grid;
    // The last argument is the number of the write. Numbers 4 and 5 go to the same window with the
    // same event id, so only the number can tell them apart.
    doc.RegisterWriteReplyListener(&item, 11, 0x20005, 4);
    doc.RegisterWriteReplyListener(&item, 11, 0x20005, 5);
    doc.RegisterWriteReplyListener(&grid, 12, 0x20005, 6);
    doc.RegisterWriteReplyListener(&item, 11, 0x20005, 7);
    // Its number 3 is lower than those answered below, but numbers are compared within one id
    // only, so it must not be dropped as outdated.
    doc.RegisterWriteReplyListener(&grid, 13, 0x20006, 3);

    // Answers write 5: number 4 is dropped without a notification, 5 is told, and 6 and 7 keep
    // waiting. The item therefore gets one notification, not two.
    doc.ReportWriteResult(0x20005, 0, 5);
    DeliverPostedEvents();
    EXPECT_EQ((Notifications{{11, 0x20005, InverterDocument::ErrorNone}}), item.received);
    EXPECT_TRUE(grid.received.empty());

    doc.ReportWriteResult(0x20005, 3, 6);
    DeliverPostedEvents();
    EXPECT_EQ((Notifications{{12, 0x20005, InverterDocument::ErrorOffline}}), grid.received);
    // The failure of write 6 belongs to the grid; the item, still waiting for 7, must not hear of
    // it.
    EXPECT_EQ(1u, item.received.size());

    doc.ReportWriteResult(0x20005, 0, 7);
    DeliverPostedEvents();
    EXPECT_EQ((Notifications{{11, 0x20005, InverterDocument::ErrorNone}, {11, 0x20005, InverterDocument::ErrorNone}}),
              item.received);
    // The other id's registration waits for its own answer still.
    ASSERT_EQ(1u, doc.GetWriteReplyListeners().size());
    EXPECT_EQ(0x20006u, doc.GetWriteReplyListeners()[0].id);
}

TEST(InverterDocumentNotifications, NothingReachesAHandlerAfterItUnregistered)
{
    TestFamilyDocument doc;
    NotificationRecorder window;
    NotificationRecorder other;
    doc.RegisterListener(&window, kEvent, 0x20005);
    doc.RegisterListener(&other, kEvent, 0x20005);
    doc.RegisterWriteReplyListener(&window, 11, 0x20005);
    // With this the window holds one registration of each kind, and a single UnregisterListener
    // call has to clear them all.
    doc.RegisterScopeListener(&window);

    // Already posted when the window goes: dropped on arrival too.
    doc.NotifyParameterChanged(0x20005);
    doc.UnregisterListener(&window);
    doc.NotifyParameterChanged(0x20005);
    doc.ReportWriteResult(0x20005, 0);
    doc.NotifyScopeResult(0);
    DeliverPostedEvents();

    EXPECT_TRUE(window.received.empty());
    // Both changes reach the other window, the one posted before and the one posted after the
    // first window left.
    EXPECT_EQ(2u, other.received.size());
    EXPECT_TRUE(doc.GetWriteReplyListeners().empty());
    EXPECT_TRUE(doc.GetScopeListeners().empty());

    // Registering again starts a fresh delivery.
    doc.RegisterListener(&window, kEvent, 0x20005);
    // Only this change may arrive: the one dropped earlier must not come back when the same
    // handler registers again.
    doc.NotifyParameterChanged(0x20005);
    DeliverPostedEvents();
    EXPECT_EQ(1u, window.received.size());
}

// Windows come and go in any order while others stay registered: every id's
// change still reaches exactly the registrations it holds, in the order they
// were made, whichever windows were registered and unregistered before.
TEST(InverterDocumentNotifications, EveryRegistrationOfAnIdIsFoundAfterWindowsCameAndWent)
{
    struct Step {
        // Index into the windows array below.
        int window;
        int eventId;
        lmx::ParameterId id;
        // Takes the window off altogether; the event id and the parameter id of such a step are
        // not used.
        bool unregister;
    };
    // Covers a repeated registration, windows leaving from between others that share an id, and
    // windows coming back, which puts them at the end. What remains is window 3 then 1 for
    // 0x20001, windows 2, 0 and 3 for 0x20002, and window 3 for 0x1000A.
    const Step steps[] = {
        {0, kEvent, 0x20001, false}, {1, kEvent, 0x20001, false},     {2, kEvent, 0x20002, false},
        {1, kEvent, 0x20002, false}, {0, kEvent + 1, 0x20001, false}, {0, kEvent, 0x20001, false},
        {1, 0, 0, true},             {3, kEvent, 0x20001, false},     {1, kEvent, 0x20001, false},
        {2, kEvent, 0x20003, false}, {2, 0, 0, true},                 {2, kEvent, 0x20002, false},
        {3, kEvent, 0x1000A, false}, {0, 0, 0, true},                 {0, kEvent, 0x20003, false},
        {0, 0, 0, true},             {0, kEvent, 0x20002, false},     {3, kEvent, 0x20002, false},
    };
    TestFamilyDocument doc;
    NotificationRecorder windows[4];
    // What the document must hold: every registration once, in the order it was made.
    std::vector<InverterDocument::Listener> expected;
    // Keeps a plain list next to the document by the simplest rules possible, so the document's
    // own bookkeeping is measured against something independent.
    for (const Step& step : steps) {
        wxEvtHandler* handler = &windows[step.window];
        if (step.unregister) {
            doc.UnregisterListener(handler);
            expected.erase(std::remove_if(expected.begin(), expected.end(),
                                          [handler](const auto& listener) { return listener.handler == handler; }),
                           expected.end());
            continue;
        }
        doc.RegisterListener(handler, step.eventId, step.id);
        const InverterDocument::Listener listener{handler, step.eventId, step.id};
        // The same handler, event id and parameter id count once, and a repetition keeps its first
        // place in the order.
        if (std::find(expected.begin(), expected.end(), listener) == expected.end())
            expected.push_back(listener);
    }
    ASSERT_EQ(expected, doc.GetListeners());

    // Window 0 took the last registration of 0x20003 with it, and 0x20004 never had one, so these
    // two must deliver nothing.
    for (lmx::ParameterId id : {0x20001u, 0x20002u, 0x20003u, 0x1000Au, 0x20004u}) {
        SCOPED_TRACE(id);
        std::vector<std::pair<wxEvtHandler*, int>> arrived;
        for (NotificationRecorder& window : windows) {
            // Set anew for each id, because the handler of the round before refers to a list that
            // no longer exists.
            window.onNotification = [&arrived, &window](const Notification& n) {
                arrived.emplace_back(&window, n.eventId);
            };
        }
        doc.NotifyParameterChanged(id);
        DeliverPostedEvents();
        std::vector<std::pair<wxEvtHandler*, int>> wanted;
        for (const InverterDocument::Listener& listener : expected) {
            if (listener.id == id)
                wanted.emplace_back(listener.handler, listener.eventId);
        }
        EXPECT_EQ(wanted, arrived);
    }
}

// A handler that runs the event loop itself (a message box does) while the
// notifications of one pass are being delivered: the rest still arrive, each
// once, in the order they were posted.
TEST(InverterDocumentNotifications, AHandlerRunningTheEventLoopLetsTheRestArriveOnceInOrder)
{
    TestFamilyDocument doc;
    NotificationRecorder first;
    NotificationRecorder second;
    // Three notifications will be posted: 0x20001 to the first window, 0x20001 to the second, and
    // 0x20002 to the second.
    doc.RegisterListener(&first, kEvent, 0x20001);
    doc.RegisterListener(&second, kEvent, 0x20001);
    doc.RegisterListener(&second, kEvent, 0x20002);
    std::vector<std::pair<int, int>> arrived; // window, id
    bool looped = false;
    first.onNotification = [&](const Notification& n) {
        arrived.emplace_back(1, n.id);
        // Limits the inner loop to the first arrival, so a notification delivered twice would show
        // up in the list instead of starting another loop.
        if (!looped) {
            looped = true;
            doc.NotifyParameterChanged(0x20002); // posted from inside the delivery
            DeliverPostedEvents();
        }
    };
    second.onNotification = [&](const Notification& n) { arrived.emplace_back(2, n.id); };

    doc.NotifyParameterChanged(0x20001);
    doc.NotifyParameterChanged(0x20002);
    DeliverPostedEvents();

    // The inner loop delivers what the outer one had left, followed by the notification posted by
    // the handler. That is why 0x20002 appears twice, once from the pass and once from the
    // handler.
    const std::vector<std::pair<int, int>> expected = {{1, 0x20001}, {2, 0x20001}, {2, 0x20002}, {2, 0x20002}};
    EXPECT_EQ(expected, arrived);
}

// The same when the handler posts nothing itself: its loop alone delivers the
// rest of the pass, and nothing arrives twice afterwards.
TEST(InverterDocumentNotifications, AHandlerRunningTheEventLoopWithoutPostingLetsTheRestArrive)
{
    TestFamilyDocument doc;
    NotificationRecorder first;
    NotificationRecorder second;
    doc.RegisterListener(&first, kEvent, 0x20001);
    doc.RegisterListener(&second, kEvent, 0x20002);
    std::vector<std::pair<int, int>> arrived; // window, id
    std::vector<std::pair<int, int>> arrivedInsideTheLoop;
    first.onNotification = [&](const Notification& n) {
        arrived.emplace_back(1, n.id);
        DeliverPostedEvents();
        // Taken when the inner loop returns, before the outer delivery goes on, to show which of
        // the two delivered the second notification.
        arrivedInsideTheLoop = arrived;
    };
    second.onNotification = [&](const Notification& n) { arrived.emplace_back(2, n.id); };

    doc.NotifyParameterChanged(0x20001);
    doc.NotifyParameterChanged(0x20002);
    DeliverPostedEvents();

    const std::vector<std::pair<int, int>> expected = {{1, 0x20001}, {2, 0x20002}};
    // The first check proves that the inner loop did not leave the rest lying; the second, that
    // the outer loop did not deliver it once more.
    EXPECT_EQ(expected, arrivedInsideTheLoop);
    EXPECT_EQ(expected, arrived);
}

TEST(InverterDocumentNotifications, AllParametersReachOnlyParameterRegistrationsWithTheirOwnIds)
{
    TestFamilyDocument doc;
    NotificationRecorder window;
    doc.RegisterListener(&window, kEvent, 0x20005);
    // The highest id of the 0x2 range. No parameter objects are added here, so the registered ids
    // alone decide who is told.
    doc.RegisterListener(&window, kEvent, 0x2FFFF);
    // An actual value and an id from the 0x1 range, both outside the parameters, so a change of
    // all parameters must pass them by.
    doc.RegisterListener(&window, kEvent, 0x60001);
    doc.RegisterListener(&window, kEvent, 0x1000A);

    doc.NotifyAllParametersChanged();
    DeliverPostedEvents();

    EXPECT_EQ((Notifications{{kEvent, 0x20005, 0}, {kEvent, 0x2FFFF, 0}}), window.received);
}

TEST(InverterDocumentNotifications, ScopeResultsCarryTheConvertedErrorAndIdZero)
{
    TestFamilyDocument doc;
    NotificationRecorder panel;
    doc.RegisterScopeListener(&panel);

    // The raw result is converted before it is sent, here from 4202 to 99. Scope listeners give no
    // event id of their own when they register; the document uses a fixed one.
    doc.NotifyScopeResult(4202);
    DeliverPostedEvents();

    EXPECT_EQ((Notifications{{InverterDocument::kScopeResultEventId, 0, 99}}), panel.received);
}

// ---- The edit path ----

struct EditCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and has
    // to be unique in the table.
    const char* name;
    // Runs after the common parameter exists and the window is registered for it, so a case adds
    // only what it needs beyond that.
    std::function<void(TestFamilyDocument&)> setUp;
    // Makes the edit and checks the outcome; it gets the recorder to change the answer or count
    // the questions.
    std::function<void(TestFamilyDocument&, lmtest::MessageRecorder&, NotificationRecorder&)> check;
};

class EditPath : public testing::TestWithParam<EditCase> {};

TEST_P(EditPath, Behaves)
{
    // Answers Cancel unless a case sets another answer, so a warning that nobody expects counts as
    // declined.
    lmtest::MessageRecorder messages(wxID_CANCEL);
    // The warning is asked through the recorder, which answers for the user.
    lmtest::ControlWarningAnswer warning;
    TestFamilyDocument doc;
    // Both data sets start at 1.0, which lets a case see whether an edit of the first value also
    // reached the second.
    AddObject(doc, 0x20005, {{L"value", lm::Variant(1.0)}, {L"value_2", lm::Variant(1.0)}});
    NotificationRecorder window;
    doc.RegisterListener(&window, kEvent, 0x20005);
    // Registration comes first, so the window would also hear of edits made in the setup; the
    // cases use AddObject or the vector there, which go past the edit path.
    GetParam().setUp(doc);
    GetParam().check(doc, messages, window);
}

// The object whose "manual override" brings up the warning when it is switched on.
const lmx::ParameterId kControl = 0xD005D;

void SetUpControl(TestFamilyDocument& doc)
{
    // Starts with the override off, so switching it on is a real change and switching it off is
    // not.
    AddObject(doc, kControl, {{L"value", lm::Variant(0.0)}, {L"manual override", lm::Variant(false)}});
}

// Returns the result of the edit. Declining the warning also gives 0, so callers have to read the
// property to learn whether the override took effect.
int SetOverride(TestFamilyDocument& doc, bool on)
{
    return doc.SetParameterProperty(kControl, wxT("manual override"), lm::Variant(on), false, nullptr, 0);
}

const EditCase kEditCases[] = {
    {"ManualControlDeclinedStoresNothingAndShowsTheOldValueAgain", SetUpControl,
     [](TestFamilyDocument& doc, lmtest::MessageRecorder& messages, NotificationRecorder& window) {
         // The common setup registers the window for 0x20005 only.
         doc.RegisterListener(&window, kEvent, kControl);
         EXPECT_EQ(0, SetOverride(doc, true));
         DeliverPostedEvents();
         EXPECT_EQ(1u, messages.Count());
         // The fallback is true, so a missing property would fail here instead of passing as
         // switched off.
         EXPECT_FALSE(doc.GetPropertyBool(kControl, wxT("manual override"), true));
         EXPECT_FALSE(doc.IsManualControlConfirmed());
         // Nothing was stored, but the window still has to be told, since its control already
         // shows the user's choice and must return to the old value.
         EXPECT_EQ((Notifications{{kEvent, int(kControl), 0}}), window.received);
     }},
    {"ManualControlIsConfirmedOncePerDocumentByContinueOnly", SetUpControl,
     [](TestFamilyDocument& doc, lmtest::MessageRecorder& messages, NotificationRecorder&) {
         // The Escape answer and OK do not confirm.
         messages.SetAnswer(wxID_OK);
         SetOverride(doc, true);
         messages.SetAnswer(InverterDocument::kControlWarningContinue);
         EXPECT_EQ(0, SetOverride(doc, true));
         EXPECT_TRUE(doc.GetPropertyBool(kControl, wxT("manual override"), false));
         // The value goes along with the override, so it is sent as well.
         EXPECT_TRUE(doc.IsPropertyModified(kControl, wxT("value")));
         SetOverride(doc, false);
         SetOverride(doc, true);
         // One question was answered with OK and one with Continue. Switching off and on again
         // afterwards asks nothing more.
         EXPECT_EQ(2u, messages.Count());
         EXPECT_TRUE(doc.IsManualControlConfirmed());
     }},
    {"SwitchingManualControlOffAsksNothing", SetUpControl,
     [](TestFamilyDocument& doc, lmtest::MessageRecorder& messages, NotificationRecorder&) {
         EXPECT_EQ(0, SetOverride(doc, false));
         EXPECT_EQ(0u, messages.Count());
     }},
    {"OneDataSetCopiesTheValueToTheSecond", [](TestFamilyDocument&) {},
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder&) {
         // No data set object exists here, so the document works with one data set and keeps both
         // values equal: 1.0 becomes 4.0 in each.
         doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(4.0), false, nullptr, 0);
         EXPECT_EQ(4.0, doc.GetPropertyDouble(0x20005, wxT("value_2"), 0.0));
     }},
    {"TwoDataSetsKeepTheSecondValue",
     [](TestFamilyDocument& doc) { AddObject(doc, InverterDocument::kIdDataSetSelector, {{L"value", lm::Variant(1)}}); },
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder&) {
         doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(4.0), false, nullptr, 0);
         EXPECT_EQ(1.0, doc.GetPropertyDouble(0x20005, wxT("value_2"), 0.0));
     }},
    {"ParameterWithoutDataSetCopiesAlsoWithTwoDataSets",
     [](TestFamilyDocument& doc) {
         AddObject(doc, InverterDocument::kIdDataSetSelector, {{L"value", lm::Variant(1)}});
         // Marks the parameter as having no data sets, which outweighs the selector: its second
         // value follows the first again.
         doc.GetParameterVector()->SetProperty(0x20005, wxT("no_data_set"), lm::Variant(true),
                                               lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
     },
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder&) {
         doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(4.0), false, nullptr, 0);
         EXPECT_EQ(4.0, doc.GetPropertyDouble(0x20005, wxT("value_2"), 0.0));
     }},
    {"Ipv4UnitWidensTheLimits",
     [](TestFamilyDocument& doc) { AddObject(doc, 0x20007, {{L"unit", lm::Variant(L"V")}}); },
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder&) {
         doc.SetParameterProperty(0x20007, wxT("unit"), lm::Variant(L"ipv4"), false, nullptr, 0);
         EXPECT_EQ(0.0, doc.GetPropertyDouble(0x20007, wxT("limit_lo"), -1.0));
         // 4294967295 is 2^32 - 1, the largest number a four-byte address can give; the lower
         // limit becomes 0.
         EXPECT_EQ(4294967295.0, doc.GetPropertyDouble(0x20007, wxT("limit_hi"), -1.0));
         // The unit only tells how to show the number, so it must not appear behind the address as
         // a unit text.
         EXPECT_TRUE(doc.GetDisplayUnit(0x20007, wxT("value")).empty());
     }},
    {"EqualValueNotifiesNoOneButIsStillWritten",
     [](TestFamilyDocument& doc) { doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM1"))); },
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder& window) {
         // A result other than 0 shows that the edit hands back what the write returned.
         doc.answers.writeResult = 4;
         EXPECT_EQ(4, doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(1.0), true, &window, 9));
         DeliverPostedEvents();
         EXPECT_TRUE(window.received.empty());
         // The write is the only call: an unchanged value needs no refresh of the properties, but
         // the drive is still sent what the user confirmed.
         EXPECT_EQ("WriteParameterValue", doc.CallNames());
         EXPECT_FALSE(doc.IsModified());
     }},
    {"ChangedValueIsRefreshedNotifiedAndWritten",
     [](TestFamilyDocument& doc) { doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM1"))); },
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder& window) {
         EXPECT_EQ(0, doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(2.0), true, &window, 9));
         DeliverPostedEvents();
         EXPECT_EQ((Notifications{{kEvent, 0x20005, 0}}), window.received);
         // The order matters as well: the properties are refreshed from the new value before it
         // goes to the drive.
         EXPECT_EQ("UpdateParameterProperties WriteParameterValue", doc.CallNames());
         EXPECT_TRUE(doc.IsModified());
         // Not yet written to the drive: still counted as an edit to write.
         EXPECT_TRUE(doc.HasModifiedParameters());
     }},
    {"WithoutPortNothingIsWritten", [](TestFamilyDocument&) {},
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder&) {
         // Asking for a write without a port is not an error. The value is stored and the result
         // is 0.
         EXPECT_EQ(0, doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(2.0), true, nullptr, 0));
         EXPECT_EQ(0u, doc.CountCalls("WriteParameterValue"));
     }},
    {"UnknownParameterOrKeyIsRefused", [](TestFamilyDocument&) {},
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder& window) {
         EXPECT_EQ(1, doc.SetParameterProperty(0x20099, wxT("value"), lm::Variant(2.0), false, nullptr, 0));
         // The edit path does not create properties, unlike the vector's AssignOrCreate, so an
         // unknown key is refused with 1 just as an unknown parameter is.
         EXPECT_EQ(1, doc.SetParameterProperty(0x20005, wxT("nothing"), lm::Variant(2.0), false, nullptr, 0));
         DeliverPostedEvents();
         EXPECT_TRUE(window.received.empty());
     }},
    {"NewDeviceNameRelabelsTheWholeDocument",
     [](TestFamilyDocument& doc) {
         AddObject(doc, InverterDocument::kIdDeviceName, {{L"def_name", lm::Variant(L"old")}});
     },
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder& window) {
         doc.RegisterListener(&window, kEvent, 0x20007);
         doc.RegisterListener(&window, kEvent, InverterDocument::kIdGroupsChanged);
         // Actual values carry no text that depends on the device name, so this registration must
         // stay silent while the parameters and the group list are announced.
         doc.RegisterListener(&window, kEvent, 0x60001);
         doc.SetParameterProperty(InverterDocument::kIdDeviceName, wxT("def_name"), lm::Variant(L"new"), false,
                                  nullptr, 0);
         DeliverPostedEvents();
         EXPECT_EQ((Notifications{{kEvent, 0x20005, 0},
                                  {kEvent, 0x20007, 0},
                                  {kEvent, int(InverterDocument::kIdGroupsChanged), 0}}),
                   window.received);
         EXPECT_EQ(wxString(wxT("new")), doc.GetParameterVector()->GetDeviceName());
         // The new name also makes the document load its templates, once and not per parameter.
         EXPECT_EQ(1, doc.Templates().loadCount);
     }},
    {"TextParameterIsSentCharacterByCharacter",
     [](TestFamilyDocument& doc) {
         doc.SetDevicePort(DevicePort(wxT("serial.zsp:COM1")));
         AddObject(doc, InverterDocument::kIdTextParameter, {{L"value", lm::Variant(L"")}});
         // The text is spread over two runs of ten parameters, 0x20046 to 0x2004F and 0x20090 to
         // 0x20099, one character in each, which gives room for twenty.
         for (lmx::ParameterId id = 0x20046; id <= 0x2004F; ++id)
             AddObject(doc, id, {{L"value", lm::Variant(int32_t(0))}});
         for (lmx::ParameterId id = 0x20090; id <= 0x20099; ++id)
             AddObject(doc, id, {{L"value", lm::Variant(int32_t(0))}});
     },
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder&) {
         const auto sent = [&doc](const wchar_t* text) {
             // Drops the calls of the text sent before, so the returned list holds the writes of
             // this text alone, in the order they were made.
             doc.ClearCalls();
             doc.SetParameterProperty(InverterDocument::kIdTextParameter, wxT("value"), lm::Variant(text), true,
                                      nullptr, 5);
             std::vector<std::pair<lmx::ParameterId, double>> writes;
             for (const auto& call : doc.CallsNamed("WriteParameterValue"))
                 writes.emplace_back(call.id, call.args.at(0));
             return writes;
         };
         using Writes = std::vector<std::pair<lmx::ParameterId, double>>;
         // A is 65 and B is 66. A zero then ends the text, the places after it are not written,
         // and the text parameter itself is written last with 0.
         EXPECT_EQ((Writes{{0x20046, 65}, {0x20047, 66}, {0x20048, 0}, {InverterDocument::kIdTextParameter, 0}}),
                   sent(L"AB"));
         // A character that cannot be sent, here a tab, is replaced by a question mark, code 63.
         EXPECT_EQ((Writes{{0x20046, 63}, {0x20047, 0}, {InverterDocument::kIdTextParameter, 0}}), sent(L"\t"));
         // The stored text shows the replacement too, so the document and the drive agree.
         EXPECT_EQ(wxString(wxT("?")), doc.GetPropertyText(InverterDocument::kIdTextParameter, wxT("value"),
                                                             wxString()));
         const Writes longText = sent(L"ABCDEFGHIJKLMNOPQRSTUVWXY");
         // Of 25 letters, the first twenty are sent, and the write of the text parameter makes 21.
         // A full text has no room for a closing zero.
         ASSERT_EQ(21u, longText.size());
         // The last place holds the twentieth letter: 65 + 19 = 84, a T.
         EXPECT_EQ((std::pair<lmx::ParameterId, double>{0x20099, 84}), longText[19]);
     }},
    {"SimulatorDocumentIsNeverMarkedModified",
     [](TestFamilyDocument& doc) { doc.SetDevicePort(DevicePort(wxT("simulator.zsp:"))); },
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder&) {
         // The value does change, as in the case with a serial port, but a simulator's document
         // without a file of its own has nothing the user would want to save.
         doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(2.0), false, nullptr, 0);
         EXPECT_FALSE(doc.IsModified());
     }},
    {"TheSimulatorsShippedFileIsNeverMarkedModified",
     [](TestFamilyDocument& doc) {
         doc.SetDevicePort(DevicePort(wxT("simulator.zsp:")));
         // The file name decides here: this one belongs to the simulator itself, while the next
         // case has the same port and a name chosen by the user.
         doc.SetFilename(wxT("/opt/dravonpc/files/@SIMULATOR@.drv"), false);
     },
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder&) {
         doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(2.0), false, nullptr, 0);
         EXPECT_FALSE(doc.IsModified());
     }},
    // Saved under a name of the user's, the copy's edits wait to be saved.
    {"TheSimulatorsCopySavedByTheUserIsMarkedModified",
     [](TestFamilyDocument& doc) {
         doc.SetDevicePort(DevicePort(wxT("simulator.zsp:")));
         doc.SetFilename(wxT("/home/user/Documents/Simulator.drv"), false);
     },
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder&) {
         doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(2.0), false, nullptr, 0);
         EXPECT_TRUE(doc.IsModified());
     }},
    {"GroupNameChangeAnnouncesTheGroupList",
     [](TestFamilyDocument& doc) {
         // An object of group 31 carries a group's name in its label, so changing the label
         // changes the list of groups.
         AddObject(doc, 0x20300, {{L"group", lm::Variant(int32_t(31))}, {L"label", lm::Variant(L"Motor")}});
     },
     [](TestFamilyDocument& doc, lmtest::MessageRecorder&, NotificationRecorder& window) {
         doc.RegisterListener(&window, kEvent, InverterDocument::kIdGroupsChanged);
         doc.SetParameterProperty(0x20300, wxT("label"), lm::Variant(L"Drive"), false, nullptr, 0);
         DeliverPostedEvents();
         EXPECT_EQ((Notifications{{kEvent, int(InverterDocument::kIdGroupsChanged), 0}}), window.received);
         // The name is a matter of the document, not a value for the drive, so it must not count
         // as an edit to write.
         EXPECT_FALSE(doc.IsPropertyModified(0x20300, wxT("label")));
     }},
};

// Names each test after its case, so a failure shows the case by name rather than by its position
// in the table.
INSTANTIATE_TEST_SUITE_P(InverterDocument, EditPath, testing::ValuesIn(kEditCases),
                         [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(InverterDocumentEdits, AnalogInputTypeFollowsTheConfiguredKind)
{
    TestFamilyDocument doc;
    AddObject(doc, 0x20019, {{L"value", lm::Variant(2.0)}});
    // Type 0 differs from the configured 2, so the first update has something to change; the value
    // 5.0 shows whether it is reset.
    AddObject(doc, 0xD0001, {{L"value", lm::Variant(5.0)}, {L"analog input type", lm::Variant(int32_t(0))}});

    EXPECT_TRUE(doc.UpdateAnalogInputType(0x20019, nullptr));
    EXPECT_EQ(wxString(wxT("mA")), doc.GetParameterUnit(0xD0001));
    EXPECT_EQ(20.0, doc.GetPropertyDouble(0xD0001, wxT("limit_hi"), 0.0));
    // The old value was meant in the old unit, so it is set back to 0 rather than read as
    // milliamperes.
    EXPECT_EQ(0.0, doc.GetPropertyDouble(0xD0001, wxT("value"), -1.0));
    // The change reaches the scaling in a second object, 0x90001, as well.
    EXPECT_EQ(2.0, doc.GetPropertyDouble(0x90001, wxT("phys slop"), 0.0));

    // The same type again changes nothing.
    doc.GetParameterVector()->SetProperty(0xD0001, wxT("unit"), lm::Variant(L"x"),
                                          lmx::PropertyMap::SetMode::AssignOrCreate, nullptr);
    // The unit was set to x as a marker; a second update that rewrote the settings would replace
    // it with mA. The result is still true, because the id does configure an analog input.
    EXPECT_TRUE(doc.UpdateAnalogInputType(0x20019, nullptr));
    EXPECT_EQ(wxString(wxT("x")), doc.GetParameterUnit(0xD0001));
    // False means that the id does not configure an analog input, so the caller can go on to treat
    // it as an ordinary parameter.
    EXPECT_FALSE(doc.UpdateAnalogInputType(0x20005, nullptr));
}

TEST(InverterDocumentEdits, AnAnalogInputTypeNoWholeNumberHoldsCountsAsVoltage)
{
    // None of these fits a 32-bit integer: 2147483648 is one above the largest, and converting
    // such a double directly is undefined in C++. The document therefore has to check the range
    // before it converts.
    const double cases[] = {1e300, -1e300, std::nan(""), 2147483648.0, std::numeric_limits<double>::infinity()};
    for (const double type : cases) {
        SCOPED_TRACE(type);
        TestFamilyDocument doc;
        AddObject(doc, 0x20019, {{L"value", lm::Variant(type)}});
        // Starts as type 2, so ending at type 1 with unit V proves that the update ran and did not
        // just leave the old settings.
        AddObject(doc, 0xD0001, {{L"value", lm::Variant(5.0)}, {L"analog input type", lm::Variant(int32_t(2))}});

        EXPECT_TRUE(doc.UpdateAnalogInputType(0x20019, nullptr));
        EXPECT_EQ(wxString(wxT("V")), doc.GetParameterUnit(0xD0001));
        EXPECT_EQ(1, doc.GetPropertyLong(0xD0001, wxT("analog input type"), 0));
    }
}

TEST(InverterDocumentEdits, MarkSavedCleansEverythingAndNotifiesWritableParameters)
{
    TestFamilyDocument doc;
    AddObject(doc, 0x20005, {{L"value", lm::Variant(1.0)}, {L"pwl_wr", lm::Variant(int32_t(2))}});
    AddObject(doc, 0x60001, {{L"value", lm::Variant(1.0)}});
    // Comes after both AddObject calls, because each of those clears the modified marks of the
    // whole document.
    doc.SetParameterProperty(0x20005, wxT("value"), lm::Variant(2.0), false, nullptr, 0);
    NotificationRecorder window;
    doc.RegisterListener(&window, kEvent, 0x20005);
    doc.RegisterListener(&window, kEvent, 0x60001);
    // Empties the queue, so what arrives below can only come from MarkSaved.
    lmtest::DeliverPostedEvents();

    doc.MarkSaved();
    lmtest::DeliverPostedEvents();

    EXPECT_FALSE(doc.HasModifiedParameters());
    // 0x60001 has no write level and is not told; its display does not depend on whether there are
    // edits left to write.
    EXPECT_EQ((Notifications{{kEvent, 0x20005, 0}}), window.received);
}

} // namespace
