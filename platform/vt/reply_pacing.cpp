#include "reply_pacing.h"

namespace {

constexpr int64_t MILLISECOND_NS = 1000000;
constexpr int64_t SECOND_NS = 1000 * MILLISECOND_NS;
// A frame of the advertisement.
constexpr int64_t FRAME_NS = 100 * MILLISECOND_NS;
// How often a terminal that keeps up is asked.
constexpr int64_t ASK_EVERY_NS = SECOND_NS;
// A write this large, or this much written since the last question, asks
// too, so its answer says when the line has carried it.
constexpr size_t LARGE_WRITE = 1024;
// How long an answer may take before the terminal counts as not
// answering: this, and what the slowest line of a board (300 bps) takes to
// carry what was still on its way.
constexpr int64_t ANSWER_WAIT_NS = 2 * SECOND_NS;
constexpr long SLOWEST_LINE_BPS = 300;
// Bits a byte takes on a serial line: a start bit, eight, a stop bit.
constexpr int64_t BITS_A_BYTE = 10;

// Margin on the speed the answers have shown: a line's pace varies. And
// the least that tells a line's speed.
constexpr int64_t SPEED_MARGIN = 4;
constexpr uint64_t SPEED_SAMPLE_BYTES = 256;

int64_t line_time_ns(uint64_t bytes, long bits_per_second) {
    return int64_t(bytes) * BITS_A_BYTE * SECOND_NS / bits_per_second;
}

// How long an answer may take beyond ANSWER_WAIT_NS, with `bytes` on their
// way before its question.
int64_t carrying_time_ns(const ReplyPacing& pacing, uint64_t bytes) {
    // Half as long again at the slowest line's speed: its pace varies too.
    int64_t slowest = line_time_ns(bytes, SLOWEST_LINE_BPS) * 3 / 2;
    if (pacing.carried_per_second <= 0) return slowest;
    int64_t shown_speed = SPEED_MARGIN * int64_t(bytes) * SECOND_NS / pacing.carried_per_second;
    return shown_speed < slowest ? shown_speed : slowest;
}

}  // namespace

void start_pacing(ReplyPacing& pacing, bool asking, long bits_per_second) {
    pacing = ReplyPacing{};
    pacing.asking = asking;
    pacing.asked_ns = -ASK_EVERY_NS;  // never: the first write may ask
    pacing.bits_per_second = bits_per_second > 0 ? bits_per_second : 0;
}

bool frame_may_go(const ReplyPacing& pacing, int64_t now_ns) {
    if (pacing.answered && pacing.waiting && now_ns < pacing.give_up_ns) {
        int64_t late = pacing.quickest_ns + FRAME_NS;
        return !pacing.slow && now_ns - pacing.asked_ns <= late;
    }
    if (!pacing.answered && pacing.bits_per_second > 0) return now_ns >= pacing.line_free_ns;
    return true;
}

bool queue_worth_asking(const ReplyPacing& pacing) {
    return !pacing.answered || pacing.slow || pacing.waiting || pacing.sent - pacing.shown >= LARGE_WRITE;
}

bool question_due(const ReplyPacing& pacing, int64_t now_ns, size_t bytes) {
    if (!pacing.asking) return false;
    // One question at a time; one given up on asks again only of a
    // terminal that has answered before, and lost this answer.
    if (pacing.waiting && (now_ns < pacing.give_up_ns || !pacing.answered)) return false;
    // Much written since the last question (the title behind the first
    // one, say) asks at once too: a slow line shows itself a frame later.
    uint64_t since = pacing.sent + bytes - pacing.sent_at_question;
    return pacing.slow || since >= LARGE_WRITE || now_ns - pacing.asked_ns >= ASK_EVERY_NS;
}

void note_sent(ReplyPacing& pacing, int64_t now_ns, size_t bytes, bool asked) {
    pacing.sent += bytes;
    if (pacing.bits_per_second > 0) {
        int64_t from = pacing.line_free_ns > now_ns ? pacing.line_free_ns : now_ns;
        pacing.line_free_ns = from + line_time_ns(bytes, pacing.bits_per_second);
    }
    if (!asked) return;
    pacing.waiting = true;
    pacing.asked_ns = now_ns;
    pacing.sent_at_question = pacing.sent;
    pacing.give_up_ns = now_ns + ANSWER_WAIT_NS + carrying_time_ns(pacing, pacing.sent - pacing.shown);
}

Asked ask_in(ReplyPacing& pacing, int64_t now_ns, std::string& bytes) {
    if (pacing.sent == 0 && question_due(pacing, now_ns, 0)) {
        bytes.insert(0, POSITION_QUESTION);
        return Asked::FIRST;
    }
    if (!question_due(pacing, now_ns, bytes.size())) return Asked::NOT;
    bytes += POSITION_QUESTION;
    return Asked::LAST;
}

void note_written(ReplyPacing& pacing, int64_t now_ns, size_t size, Asked asked) {
    if (asked == Asked::FIRST) {
        note_sent(pacing, now_ns, POSITION_QUESTION_LENGTH, true);
        size -= POSITION_QUESTION_LENGTH;
    }
    note_sent(pacing, now_ns, size, asked == Asked::LAST);
}

void note_answers(ReplyPacing& pacing, int64_t now_ns, int count) {
    if (count <= 0 || !pacing.waiting) return;
    pacing.waiting = false;
    int64_t took = now_ns - pacing.asked_ns;
    if (pacing.quickest_ns < 0 || took < pacing.quickest_ns) pacing.quickest_ns = took;
    pacing.slow = took > pacing.quickest_ns + FRAME_NS;
    pacing.answered = true;
    // What was on its way was carried in the time the answer took, or
    // less: the line is at least that fast. A few bytes say little: a
    // relay may hold and pass them in a burst.
    uint64_t carried = pacing.sent_at_question - pacing.shown;
    if (took > 0 && carried >= SPEED_SAMPLE_BYTES) {
        int64_t speed = int64_t(carried) * SECOND_NS / took;
        if (speed > pacing.carried_per_second) pacing.carried_per_second = speed;
    }
    pacing.shown = pacing.sent_at_question;
}

bool answer_to_come(const ReplyPacing& pacing, int64_t now_ns) {
    return pacing.answered && pacing.waiting && now_ns < pacing.give_up_ns;
}

int64_t answer_due_until(const ReplyPacing& pacing) { return pacing.waiting ? pacing.give_up_ns : 0; }
