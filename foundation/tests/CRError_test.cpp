// CRError_test.cpp: errors and error sets: context joining, the new flag on copy versus
// assignment, flag operations, iteration, invalid indexes and the formatted-message limit.
#include "foundation/CRError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pins down how errors are stored, flagged, searched and cut to length. An error enters a set
// through Add or AddF, which join the pushed contexts with the extra text at that moment;
// afterwards it is read and changed by its index. The new flag follows its own rule: construction
// and copying set it, assigning a single error takes the source's flags exactly, and ClearNew
// removes it from a whole set. An index outside the set yields null or 0 instead of failing.
TEST(CRErrorSet, JoinsTheContextStackWithTheExtraText)
{
    struct Case {
        std::vector<const char*> stack;
        // Null and "" both mean no extra text, and then no trailing ", " may appear.
        const char* extra;
        const char* expected;
    } cases[] = {
        {{}, "", ""},
        {{}, nullptr, ""},
        {{}, "Name, Line 4", "Name, Line 4"},
        {{"A"}, nullptr, "A"},
        {{"A"}, "", "A"},
        {{"A"}, "B", "A, B"},
        {{"Project", "Sheet"}, "Name, Line 4", "Project, Sheet, Name, Line 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CRErrorSet set;
        for (const char* s : c.stack)
            set.PushContext(s);
        // The old text shows that JoinContext replaces the target, even when the result is empty.
        CString out("stale");
        set.JoinContext(out, c.extra);
        EXPECT_EQ(out, c.expected);
        int i = set.Add(3, "invalid syntax", 1, c.extra);
        EXPECT_STREQ(set.GetContext(i), c.expected);
    }
}

TEST(CRErrorSet, ContextStackChangesOnlyLaterErrors)
{
    CRErrorSet set;
    // PushContext returns the position of the new entry, so the second push gives 1.
    EXPECT_EQ(set.PushContext("Project"), 0);
    set.Add(1, "first", 0, "x");
    EXPECT_EQ(set.PushContext("Sheet"), 1);
    set.Add(1, "second", 0, nullptr);
    set.PopContext();
    set.PopContext();
    set.PopContext(); // popping an empty stack does nothing
    set.Add(1, "third", 0, "y");
    // The context is fixed when the error is added: the first error keeps "Project, x" although
    // the stack later grew and was emptied.
    EXPECT_STREQ(set.GetContext(0), "Project, x");
    EXPECT_STREQ(set.GetContext(1), "Project, Sheet");
    EXPECT_STREQ(set.GetContext(2), "y");
}

TEST(CRError, NewFlagIsSetOnCopyAndKeptExactlyOnAssignment)
{
    CRError fatal(3, "invalid syntax", 1, "Width, Line 3");
    // A nonzero third argument makes the error fatal.
    EXPECT_EQ(fatal.flags, CRERR_FATAL | CRERR_NEW);
    CRError plain;
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.flags, CRERR_NEW);

    fatal.flags = CRERR_FATAL; // seen
    CRError copied(fatal);
    EXPECT_EQ(copied.flags, CRERR_FATAL | CRERR_NEW);
    EXPECT_EQ(copied.message, "invalid syntax");
    EXPECT_EQ(copied.context, "Width, Line 3");
    CRError assigned;
    assigned = fatal;
    // The new flag that assigned had from its construction is gone too, because assignment
    // overwrites all flags.
    EXPECT_EQ(assigned.flags, CRERR_FATAL);
    EXPECT_EQ(assigned.code, 3);

    CRErrorSet set;
    set.Add(1, "a", 0, "");
    set.Add(2, "b", 1, "");
    set.ClearNew();
    // GetFlagsAll combines the flags of all errors; after ClearNew only the fatal flag of "b" is
    // left.
    EXPECT_EQ(set.GetFlagsAll(), CRERR_FATAL);
    CRErrorSet copy(set);
    CRErrorSet assignedSet;
    assignedSet.Add(9, "dropped", 0, "");
    assignedSet = set;
    // For whole sets both ways of copying mark the errors as new, unlike the assignment of a
    // single error above. The count of 2 shows that "dropped" was replaced.
    for (CRErrorSet* s : {&copy, &assignedSet}) {
        ASSERT_EQ(s->GetCount(), 2);
        EXPECT_EQ(s->GetFlags(0), CRERR_NEW);
        EXPECT_EQ(s->GetFlags(1), CRERR_FATAL | CRERR_NEW);
        EXPECT_STREQ(s->GetMessage(1), "b");
    }
    // Adding a ready error stores a copy, which is new.
    int i = set.Add(fatal);
    EXPECT_EQ(set.GetFlags(i), CRERR_FATAL | CRERR_NEW);
}

TEST(CRErrorSet, FindWalksMatchingErrorsInOrder)
{
    CRErrorSet set;
    EXPECT_EQ(set.GetFlagsAll(), 0);
    // Starts at a value that is neither an index here nor -1, so the check shows that a failed
    // FindFirst resets it.
    int pos = 7;
    EXPECT_EQ(set.FindFirst(pos, CRERR_FATAL), nullptr);
    EXPECT_EQ(pos, -1);

    set.Add(1, "f1", 1, "");
    set.Add(2, "n1", 0, "");
    set.Add(3, "f2", 1, "");
    set.Add(4, "n2", 0, "");
    std::vector<int> codes;
    for (CRError* e = set.FindFirst(pos, CRERR_FATAL); e; e = set.FindNext(pos, CRERR_FATAL))
        codes.push_back(e->code);
    EXPECT_EQ(codes, (std::vector<int>{1, 3}));
    // The FindNext that ended the loop found nothing and left the position alone, whereas a failed
    // FindFirst sets it to -1.
    EXPECT_EQ(pos, 2); // left at the last match

    set.ClearNew();
    // SetFlags adds to the flags already there, so only the error with code 4 is new now.
    set.SetFlags(3, CRERR_NEW);
    EXPECT_EQ(set.FindFirst(pos, CRERR_NEW)->code, 4);
    EXPECT_EQ(set.GetFlagsAll(), CRERR_FATAL | CRERR_NEW);
}

TEST(CRErrorSet, IndexedOperations)
{
    CRErrorSet set;
    set.Add(11, "file is not opened", 1, "ctx");
    int code = 0, flags = 0;
    CString context;
    EXPECT_STREQ(set.Get(0, &code, &flags, &context), "file is not opened");
    EXPECT_EQ(code, 11);
    EXPECT_EQ(flags, CRERR_FATAL | CRERR_NEW);
    EXPECT_EQ(context, "ctx");

    // With one error stored, -1 and 1 are the nearest indexes on either side of the valid 0.
    for (int bad : {-1, 1}) {
        SCOPED_TRACE(bad);
        code = 5;
        EXPECT_EQ(set.Get(bad, &code, nullptr, nullptr), nullptr);
        EXPECT_EQ(code, 5); // untouched
        EXPECT_EQ(set.GetAt(bad), nullptr);
        EXPECT_EQ(set.GetCode(bad), 0);
        EXPECT_EQ(set.GetFlags(bad), 0);
        EXPECT_EQ(set.GetContext(bad), nullptr);
        EXPECT_EQ(set.SetCode(bad, 1), nullptr);
        EXPECT_EQ(set.SetFlags(bad, 1), 0);
        EXPECT_EQ(set.ClearFlags(bad, 1), 0);
        EXPECT_EQ(set.PutFlags(bad, 1), nullptr);
        set.SetMessage(bad, "x");
        set.SetContext(bad, "x");
        set.FormatMessage(bad, "%d", 1);
    }

    EXPECT_EQ(set.SetCode(0, 12)->code, 12);
    // ClearFlags removes bits, SetFlags adds them and PutFlags replaces them all: fatal and new
    // becomes fatal, then fatal with 8, then just 4. The first two return the resulting flags,
    // PutFlags the error.
    EXPECT_EQ(set.ClearFlags(0, CRERR_NEW), CRERR_FATAL);
    EXPECT_EQ(set.SetFlags(0, 8), CRERR_FATAL | 8);
    EXPECT_EQ(set.PutFlags(0, 4)->flags, 4);
    set.SetMessage(0, nullptr);
    EXPECT_STREQ(set.GetMessage(0), "");
    set.FormatMessage(0, "Line %d", 12);
    EXPECT_STREQ(set.GetMessage(0), "Line 12");
    set.SetContext(0, "c2");
    EXPECT_STREQ(set.GetContext(0), "c2");

    // In AddF the fatal argument comes second and the format last, unlike Add, where the message
    // precedes the fatal argument.
    int at = set.AddF(9, 1, "", "Illegal character 0x%x", 0xE9);
    EXPECT_STREQ(set.GetMessage(at), "Illegal character 0xe9");
    set.PushContext("kept");
    set.RemoveAll();
    EXPECT_EQ(set.GetCount(), 0);
    set.Add(1, "m", 0, "");
    EXPECT_STREQ(set.GetContext(0), ""); // the stack went too
}

TEST(CRError, FormattedMessagesAreCutAt1022Bytes)
{
    const std::string longText(3000, 'a');
    CRError e(1, 1, "", "%s", longText.c_str());
    EXPECT_EQ(e.message.GetLength(), CRERROR_MAX_FORMATTED);
    // The full text would be 3002 bytes, so the cut keeps '<' and 1021 letters and loses the
    // closing '>'.
    e.Format("<%s>", longText.c_str());
    EXPECT_EQ(e.message.GetLength(), CRERROR_MAX_FORMATTED);
    EXPECT_EQ(e.message[0], '<');

    // A two-byte character across the cut is dropped whole.
    std::string s(1021, 'a');
    s += "\xC3\xA9zz";
    // The two-byte character fills bytes 1022 and 1023. A cut at 1022 would leave half of it, so
    // the result ends at 1021.
    e.Format("%s", s.c_str());
    EXPECT_EQ(e.message.str(), std::string(1021, 'a'));

    // Ready texts are kept whole.
    e.SetMessage(longText.c_str());
    EXPECT_EQ(e.message.GetLength(), 3000);
    CRErrorSet set;
    // AddF formats its message, so the limit applies here although SetMessage has none.
    set.AddF(1, 0, "", "%s", longText.c_str());
    EXPECT_EQ(std::string(set.GetMessage(0)).size(), 1022u);
}

} // namespace
