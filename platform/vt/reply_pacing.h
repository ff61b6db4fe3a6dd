// Pacing by the caller's own terminal. A terminal answers the position
// question (ESC [ 6 n, answered ESC [ row ; column R) once it has shown
// everything written before it, however many relays hold bytes on the way
// (telnetd, sshd, socat, a board's proxy, a modem bridge), where the queue
// of the program's own end of the line says nothing. So a frame may carry
// the question, and while its answer is late the next frames wait: about
// one frame is ever on its way, and the next frame that goes carries every
// change since, so the picture shows what the clock has come to.
//
// While answers come back within a frame of the line's own delay (the
// quickest answer seen), the question goes once a second, and with a
// large write or after much has been written; while they do not, with
// every frame, each waiting for its answer. A terminal that has not answered within two seconds, and the
// time what was on its way takes the line (at the speed the answers have
// shown, with margin, and at most at the slowest line's), is not waited
// for: frames go as the queue rule and a known line speed have them,
// until an answer comes after all. Pure: times and byte counts in,
// decisions out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr char POSITION_QUESTION[] = "\x1b[6n";
constexpr size_t POSITION_QUESTION_LENGTH = sizeof POSITION_QUESTION - 1;

struct ReplyPacing {
    bool asking = false;     // the answers come back where the program reads
    bool answered = false;   // the terminal answers: its answers pace the frames
    bool slow = false;       // the last answer came later than a frame
    bool waiting = false;    // a question is on its way
    int64_t asked_ns = 0;    // when it went
    int64_t give_up_ns = 0;  // when its answer counts as not coming
    int64_t quickest_ns = -1;  // the quickest answer yet: the line's own delay
    uint64_t sent = 0;         // bytes sent in all
    uint64_t sent_at_question = 0;  // of them, before the question on its way
    uint64_t shown = 0;             // of them, shown for sure: before the last answered question
    // The line carries at least this many bytes a second, as the answers
    // show (0: not known yet): what was on its way, over the time its
    // answer took.
    int64_t carried_per_second = 0;
    // The line's speed where it is known (a drop file says it), in bits a
    // second, 0 when not: a terminal that does not answer gets a frame
    // only once the line could have carried the last.
    long bits_per_second = 0;
    int64_t line_free_ns = 0;
};

void start_pacing(ReplyPacing& pacing, bool asking, long bits_per_second);
// Whether a frame may go out at now_ns, as far as the answers and the
// line's speed have it.
bool frame_may_go(const ReplyPacing& pacing, int64_t now_ns);
// Whether the connection's own queue is worth asking before a frame: not
// while the terminal answers quickly and little is unconfirmed on the way,
// which no connection's buffer is too small to take.
bool queue_worth_asking(const ReplyPacing& pacing);
// Whether the frame about to go, of `bytes`, carries the question.
bool question_due(const ReplyPacing& pacing, int64_t now_ns, size_t bytes);
// A write went out at now_ns: `bytes` in all, the question last among
// them when asked.
void note_sent(ReplyPacing& pacing, int64_t now_ns, size_t bytes, bool asked);
// Where the question went in a write: the first write asks before
// everything else (its answer says at once whether the terminal answers,
// and how long the line takes with nothing on its way), a later one after
// it.
enum class Asked { NOT, FIRST, LAST };
// Puts the question into the write about to go, where it is due.
Asked ask_in(ReplyPacing& pacing, int64_t now_ns, std::string& bytes);
// The write went out, `size` bytes in all, the question among them as
// ask_in put it.
void note_written(ReplyPacing& pacing, int64_t now_ns, size_t size, Asked asked);
// `count` answers came at now_ns; those with no question on its way are
// late ones, already given up on.
void note_answers(ReplyPacing& pacing, int64_t now_ns, int count);
// Whether an answer is to come from a terminal that answers: the end of a
// run waits for it, so that it is not left to whoever reads next.
bool answer_to_come(const ReplyPacing& pacing, int64_t now_ns);
// Until when a question's answer may still come (0: none is on its way),
// for the key reader's hold_until_ns: a terminal that has not answered yet
// may, so the first question counts too.
int64_t answer_due_until(const ReplyPacing& pacing);
