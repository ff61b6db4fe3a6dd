// Pacing by the terminal's answers: when frames go, when the question is
// asked, how a late answer, a lost one and a terminal that never answers
// are taken.
#include <gtest/gtest.h>

#include <string>

#include "../../platform/vt/reply_pacing.h"

namespace {

constexpr int64_t MS = 1000000;

// A frame goes out at `at_ms` if it may, as a backend sends it.
bool frame(ReplyPacing& pacing, int64_t at_ms, size_t bytes = 12) {
    int64_t now = at_ms * MS;
    if (!frame_may_go(pacing, now)) return false;
    bool ask = question_due(pacing, now, bytes);
    note_sent(pacing, now, bytes + (ask ? POSITION_QUESTION_LENGTH : 0), ask);
    return true;
}

TEST(ReplyPacing, TheQuestionGoesFirstInTheFirstWriteAndLastInALaterOne) {
    ReplyPacing pacing;
    start_pacing(pacing, true, 0);
    std::string title = "TITLE";
    ASSERT_EQ(ask_in(pacing, 0, title), Asked::FIRST);
    EXPECT_EQ(title, "\x1b[6nTITLE");
    note_written(pacing, 0, title.size(), Asked::FIRST);
    EXPECT_EQ(pacing.sent_at_question, POSITION_QUESTION_LENGTH) << "what was before the question: itself";
    note_answers(pacing, 1 * MS, 1);
    std::string frame_bytes = "row";
    EXPECT_EQ(ask_in(pacing, 500 * MS, frame_bytes), Asked::NOT);
    EXPECT_EQ(frame_bytes, "row");
    EXPECT_EQ(ask_in(pacing, 1000 * MS, frame_bytes), Asked::LAST);
    EXPECT_EQ(frame_bytes, "row\x1b[6n");
    note_written(pacing, 1000 * MS, frame_bytes.size(), Asked::LAST);
    EXPECT_EQ(pacing.sent_at_question, pacing.sent);
    ReplyPacing ascii;
    start_pacing(ascii, false, 2400);
    std::string plain = "TITLE";
    EXPECT_EQ(ask_in(ascii, 0, plain), Asked::NOT) << "an ASCII caller is never asked";
}

TEST(ReplyPacing, AQuickTerminalIsAskedOnceASecondAndNeverHoldsAFrame) {
    ReplyPacing pacing;
    start_pacing(pacing, true, 0);
    int questions = 0;
    for (int64_t at = 0; at < 5000; at += 100) {
        bool asked_before = pacing.waiting;
        ASSERT_TRUE(frame(pacing, at)) << at;
        if (!asked_before && pacing.waiting) ++questions;
        if (pacing.waiting) note_answers(pacing, (at + 2) * MS, 1);  // answered in 2 ms
    }
    EXPECT_EQ(questions, 5);
    EXPECT_FALSE(pacing.slow);
}

TEST(ReplyPacing, ALateAnswerHoldsFramesThenEveryFrameWaitsForItsOwn) {
    ReplyPacing pacing;
    start_pacing(pacing, true, 0);
    ASSERT_TRUE(frame(pacing, 0, 2000));  // the title, asking
    note_answers(pacing, 5 * MS, 1);      // the line's own delay: 5 ms
    ASSERT_TRUE(frame(pacing, 1000));     // a second on: asks
    ASSERT_TRUE(pacing.waiting);
    EXPECT_TRUE(frame(pacing, 1100)) << "within a frame of the line's delay frames go";
    EXPECT_FALSE(frame(pacing, 1200)) << "later than that they wait";
    EXPECT_FALSE(frame(pacing, 3000));
    note_answers(pacing, 3050 * MS, 1);  // 2 s late: a slow line
    EXPECT_TRUE(pacing.slow);
    ASSERT_TRUE(frame(pacing, 3100));
    EXPECT_TRUE(pacing.waiting) << "a slow line is asked with every frame";
    EXPECT_FALSE(frame(pacing, 3200)) << "and the next frame waits for the answer";
    note_answers(pacing, 3250 * MS, 1);  // 150 ms: still later than a frame
    EXPECT_TRUE(pacing.slow);
    ASSERT_TRUE(frame(pacing, 3300));
    note_answers(pacing, 3320 * MS, 1);  // caught up
    EXPECT_FALSE(pacing.slow);
    EXPECT_TRUE(frame(pacing, 3400));
    EXPECT_FALSE(pacing.waiting) << "back to once a second";
}

TEST(ReplyPacing, TheQueueIsAskedUnlessQuickAnswersLeaveLittleUnconfirmed) {
    ReplyPacing pacing;
    start_pacing(pacing, true, 0);
    EXPECT_TRUE(queue_worth_asking(pacing)) << "before any answer";
    ASSERT_TRUE(frame(pacing, 0, 100));
    EXPECT_TRUE(queue_worth_asking(pacing)) << "a question on its way";
    note_answers(pacing, 1 * MS, 1);
    EXPECT_FALSE(queue_worth_asking(pacing)) << "answered at once, nothing unconfirmed";
    for (int64_t at = 100; at < 1000; at += 100) ASSERT_TRUE(frame(pacing, at, 88));
    EXPECT_FALSE(queue_worth_asking(pacing)) << "792 bytes unconfirmed";
    ASSERT_TRUE(frame(pacing, 1000, 300));
    EXPECT_TRUE(queue_worth_asking(pacing)) << "a question on its way, a kilobyte unconfirmed";
}

TEST(ReplyPacing, ATerminalThatNeverAnswersIsNotWaitedFor) {
    ReplyPacing pacing;
    start_pacing(pacing, true, 0);
    ASSERT_TRUE(frame(pacing, 0, 2000));
    int asked = 0;
    for (int64_t at = 100; at < 10000; at += 100) {
        ASSERT_TRUE(frame(pacing, at)) << at;
        asked += pacing.sent_at_question == pacing.sent ? 1 : 0;
    }
    EXPECT_EQ(pacing.sent_at_question, 2000 + POSITION_QUESTION_LENGTH) << "asked once, at the start";
    EXPECT_FALSE(answer_to_come(pacing, 10000 * MS)) << "the end does not wait for it";
    // An answer after all: from then on it paces.
    note_answers(pacing, 10000 * MS, 1);
    EXPECT_TRUE(pacing.answered);
}

TEST(ReplyPacing, OnASlowLineALostAnswerIsWaitedForAsLongAsTheSlowestLineTakes) {
    ReplyPacing pacing;
    start_pacing(pacing, true, 0);
    ASSERT_TRUE(frame(pacing, 0, 10));
    note_answers(pacing, 500 * MS, 1);  // 14 bytes in half a second: a 300 bps line
    // 3,000 bytes on their way take a 300 bps line 100 s: the answer is
    // waited for half as long again and two seconds more, then not.
    ASSERT_TRUE(frame(pacing, 1000, 3000));
    EXPECT_FALSE(frame(pacing, 50000));
    EXPECT_TRUE(answer_to_come(pacing, 152000 * MS));
    EXPECT_FALSE(answer_to_come(pacing, 153300 * MS));
    EXPECT_TRUE(frame(pacing, 153300)) << "given up on: frames go, and ask again";
    EXPECT_TRUE(pacing.waiting);
}

TEST(ReplyPacing, AFastLineThatLosesAnAnswerIsNotWaitedForLong) {
    ReplyPacing pacing;
    start_pacing(pacing, true, 0);
    ASSERT_TRUE(frame(pacing, 0, 2000));
    note_answers(pacing, 10 * MS, 1);  // 2,004 bytes in 10 ms: 200,000 bytes a second at least
    ASSERT_TRUE(frame(pacing, 1000, 1000));
    EXPECT_FALSE(frame(pacing, 1500)) << "held while its answer is late";
    EXPECT_FALSE(answer_to_come(pacing, 3100 * MS)) << "given up on after two seconds and the time the line needs";
    EXPECT_TRUE(frame(pacing, 3100));
}

TEST(ReplyPacing, WithoutAnswersAKnownLineSpeedPacesTheFrames) {
    ReplyPacing pacing;
    start_pacing(pacing, false, 2400);  // an ASCII caller at 2400 bps: 240 bytes a second
    ASSERT_TRUE(frame(pacing, 0, 240));
    EXPECT_FALSE(pacing.waiting) << "an ASCII caller is never asked";
    EXPECT_FALSE(frame(pacing, 900));
    EXPECT_TRUE(frame(pacing, 1000, 24));
    EXPECT_FALSE(frame(pacing, 1050));
    EXPECT_TRUE(frame(pacing, 1100));
    ReplyPacing unknown;
    start_pacing(unknown, false, 0);
    for (int64_t at = 0; at < 1000; at += 100) EXPECT_TRUE(frame(unknown, at, 500));
}

TEST(ReplyPacing, AnAnswerIsDueUntilItComesOrIsGivenUp) {
    ReplyPacing pacing;
    start_pacing(pacing, true, 0);
    EXPECT_EQ(answer_due_until(pacing), 0);
    std::string bytes = "frame";
    Asked asked = ask_in(pacing, 0, bytes);
    note_written(pacing, 0, bytes.size(), asked);
    ASSERT_NE(asked, Asked::NOT) << "the first write asks";
    EXPECT_GT(answer_due_until(pacing), 0);
    EXPECT_EQ(answer_due_until(pacing), pacing.give_up_ns) << "the first question's answer is due, answered or not yet";
    note_answers(pacing, 1000000, 1);
    EXPECT_EQ(answer_due_until(pacing), 0);
}

}  // namespace
