// The door's side of the seam: the caller's connection is the screen and
// the keyboard. The screen goes out in code page 437 bytes and ANSI.SYS
// sequences (or as plain text to an ASCII caller), paced by the caller's
// own terminal, or else by what the line takes; keys come from the
// connection, telnet's commands taken out. The board's own terminal is
// never opened. The connection itself is the operating system's
// (door_line.h); everything here is the same on every system.
#include <string>

#include "../../console/platform.h"
#include "../common/day_clock.h"
#include "../common/host_clock.h"
#include "../common/key_buffer.h"
#include "../vt/key_reader.h"
#include "../vt/renderer.h"
#include "../vt/reply_pacing.h"
#include "ascii_text.h"
#include "door.h"
#include "door_line.h"
#include "telnet.h"

namespace {

enum class Reading { NOT_YET, ON, OVER };

struct DoorState {
    DoorConnection connection;
    // Presenting: what the caller's terminal shows, and the rows changed
    // since the last frame that went out.
    TerminalView view{};
    AsciiView ascii;
    uint32_t pending_rows = 0;
    std::string out;
    ReplyPacing pacing;
    // The keyboard: what arrived, decoded as it comes, telnet's commands
    // taken out first.
    Reading reading = Reading::NOT_YET;
    KeyBuffer keys;
    KeyReader reader;
    TelnetReader telnet;
    // The idle's wait ran out with nothing come: the next key check need
    // not ask again.
    bool quiet = false;
    // The clock, when the caller's time runs out (-1: never), and how long
    // a caller who types nothing watches the marquee (-1: for ever), since
    // when.
    HostClock clock;
    int64_t time_out_ns = -1;
    int64_t idle_ns = -1;
    int64_t last_key_ns = 0;
};

DoorState door;

void send_raw(const std::string& bytes) { line_send(bytes.data(), bytes.size()); }

void send(const std::string& bytes) {
    if (!door.connection.telnet) return send_raw(bytes);
    std::string escaped;
    telnet_escape(bytes, escaped);
    send_raw(escaped);
}

// Sends the bytes, with the question where the pacing wants to know.
void send_paced(std::string& bytes) {
    Asked asked = ask_in(door.pacing, monotonic_ns(), bytes);
    send(bytes);
    note_written(door.pacing, monotonic_ns(), bytes.size(), asked);
}

// The changed rows go out as one frame, unless the caller has not yet been
// shown the last one: then they wait, and the next frame carries every
// change since, so that a slow line shows what the clock has come to.
void present(const TextScreen& screen, uint32_t changed_rows, bool always) {
    door.pending_rows |= changed_rows & ALL_ROWS;
    if (door.pending_rows == 0) return;
    // Both rules hold it: the answers, which see through any relay, and the
    // connection's own queue where it has one, which sees what the door's
    // own socket or serial line has yet to carry between the answers.
    if (!always && (!frame_may_go(door.pacing, monotonic_ns()) ||
                    (queue_worth_asking(door.pacing) && line_queued() > 0)))
        return;
    door.out.clear();
    if (door.connection.ansi) {
        render_rows(door.view, screen, door.pending_rows, door.out);
    } else {
        render_ascii(door.ascii, screen, door.pending_rows, door.out);
    }
    door.pending_rows = 0;
    send_paced(door.out);
}

// What the caller sent, decoded: into the keyboard buffer while keys are
// read, dropped otherwise (nothing typed to a door is left for anyone),
// the terminal's answers noted by the pacing either way.
void take_in(const uint8_t* bytes, int length) {
    KeyBuffer* keys = door.reading == Reading::ON ? &door.keys : nullptr;
    int64_t now = monotonic_ns();
    note_answers(door.pacing, now, read_keys(door.reader, keys, bytes, length, now));
}

// Reads what the caller sent, without waiting; ready: the idle has just
// seen something come. A read that does not fill the buffer took all
// there was, and the idle's wait that ran out saw that nothing came.
void read_arrivals(bool ready) {
    bool quiet = door.quiet && !ready;
    door.quiet = false;
    for (int reads = 0; !quiet && reads < 16; ++reads) {
        uint8_t bytes[512];
        int n = line_receive(bytes, int(sizeof bytes), ready && reads == 0);
        if (n == 0) break;
        if (door.connection.telnet) {
            std::string data, replies;
            telnet_read(door.telnet, bytes, n, data, &replies);
            if (!replies.empty()) send_raw(replies);
            take_in(reinterpret_cast<const uint8_t*>(data.data()), int(data.size()));
        } else {
            take_in(bytes, n);
        }
        if (size_t(n) < sizeof bytes) break;
    }
    // A sequence that stayed unfinished is what it is.
    KeyBuffer* keys = door.reading == Reading::ON ? &door.keys : nullptr;
    door.reader.hold_until_ns = answer_due_until(door.pacing);
    note_answers(door.pacing, monotonic_ns(), finish_held_keys(door.reader, keys, monotonic_ns()));
}

// The caller's time is out, or the caller has typed nothing for as long as
// a board lets a caller idle.
bool time_is_out() {
    int64_t now = monotonic_ns();
    return (door.time_out_ns >= 0 && now >= door.time_out_ns) ||
           (door.idle_ns >= 0 && now - door.last_key_ns >= door.idle_ns);
}

// The earliest of those, for the idle; -1 when there is none.
int64_t time_out_at() {
    int64_t idle_end = door.idle_ns >= 0 ? door.last_key_ns + door.idle_ns : -1;
    if (door.time_out_ns < 0) return idle_end;
    return idle_end < 0 || door.time_out_ns < idle_end ? door.time_out_ns : idle_end;
}

// Waits until until_ns at most for the caller to send something, and reads
// it.
void read_what_comes_by(int64_t until_ns) {
    int64_t now = monotonic_ns();
    if (line_wait(until_ns > now ? until_ns - now : 0)) read_arrivals(true);
}

// At the end, an answer still on its way is waited for, so that it is not
// left for the board to read as the caller's typing.
void wait_for_the_answer() {
    while (answer_to_come(door.pacing, monotonic_ns())) read_what_comes_by(door.pacing.give_up_ns);
}

// How long a telnet line of the door's own waits for the client's window
// size before the title.
constexpr int64_t WINDOW_SIZE_WAIT_NS = 500 * NANOSECONDS_PER_MILLISECOND;

// A telnet line of the door's own: character mode asked for, and the
// window's rows taken from the client where it tells them in time.
void negotiate_the_line() {
    std::string requests;
    telnet_negotiate(door.telnet, requests);
    send_raw(requests);
    int64_t until = monotonic_ns() + WINDOW_SIZE_WAIT_NS;
    constexpr uint8_t NAWS = 31;
    while (monotonic_ns() < until && door.telnet.window_rows == 0 && door.telnet.theirs[NAWS] != TelnetOption::NO)
        read_what_comes_by(until);
    int rows = door.telnet.window_rows;
    if (rows > 0) door.connection.rows = rows < SCREEN_ROWS ? rows : SCREEN_ROWS;
}

}  // namespace

void door_connect(const DoorConnection& connection, long minutes_left) {
    door.connection = connection;
    if (connection.telnet_line) negotiate_the_line();
    start_clock(door.clock);
    constexpr int64_t MINUTE_NS = 60 * NANOSECONDS_PER_SECOND;
    door.last_key_ns = monotonic_ns();
    if (minutes_left >= 0) door.time_out_ns = door.last_key_ns + int64_t(minutes_left) * MINUTE_NS;
    if (connection.idle_minutes > 0) door.idle_ns = int64_t(connection.idle_minutes) * MINUTE_NS;
    // Only an ANSI terminal is asked where it is; an ASCII one would show
    // the question.
    start_pacing(door.pacing, connection.ansi, connection.bits_per_second);
}

uint16_t platform_start() {
    line_start();
    reset_view(door.view, door.connection.rows, SCREEN_COLUMNS, ColourMode::ANSI_16, GlyphSet::CP437, true,
               Dialect::ANSI_SYS);
    return 0;
}

// ANSI.SYS has no cursor mark to hide.
void platform_take_screen() {}

void platform_show(const TextScreen& screen, uint32_t changed_rows) { present(screen, changed_rows, false); }

void platform_release_screen(const TextScreen& screen, const CursorPlace* cursor) {
    present(screen, 0, true);
    std::string out;
    if (!door.connection.ansi) {
        finish_ascii(door.ascii, out);
    } else if (cursor != nullptr) {
        out += "\x1b[0m";
        int row = cursor->row < door.connection.rows ? cursor->row : door.connection.rows;
        append_move(out, row, cursor->column);
    } else {
        out += "\x1b[0m";
    }
    send(out);
    wait_for_the_answer();
}

bool platform_enhanced_keyboard() { return false; }

// When the caller's time runs out the marquee ends as at an Escape.
bool platform_take_key(KeyEntry* entry, bool) {
    if (door.reading == Reading::NOT_YET) door.reading = Reading::ON;
    if (door.reading == Reading::ON && time_is_out()) {
        door.reading = Reading::OVER;
        *entry = ESCAPE_ENTRY;
        return true;
    }
    read_arrivals(false);
    if (!take_entry(door.keys, entry)) return false;
    door.last_key_ns = monotonic_ns();
    if (entry->character == KEY_ESCAPE) door.reading = Reading::OVER;
    return true;
}

// The connection is the console's keyboard: nothing is redirected.
int platform_read_input_byte() { return -1; }

DosTime platform_time_of_day() { return read_clock(door.clock); }

// Sleeps until the clock reads `until`, the caller's time runs out, a
// key's sequence has waited long enough for its rest, or the caller sends
// something (a hang-up among it).
void platform_idle(int32_t until) {
    door.quiet = false;
    int64_t wait = nanoseconds_until_reading(door.clock, until);
    int64_t now = monotonic_ns();
    int64_t out_at = time_out_at();
    if (door.reading == Reading::ON && out_at >= 0 && out_at - now < wait) wait = out_at > now ? out_at - now : 0;
    bool for_held;
    door.reader.hold_until_ns = answer_due_until(door.pacing);
    wait = wait_for_held_keys(door.reader, now, wait, &for_held);
    if (wait <= 0 && !for_held) return;
    if (line_wait(wait)) {
        read_arrivals(true);
    } else {
        if (for_held) read_arrivals(false);
        door.quiet = !for_held;
    }
}

bool platform_break_check() { return true; }

// The caller's terminal, where it is one, in raw mode.
void platform_set_break_check(bool on) { line_keys_raw(!on); }

bool platform_redirected(int) { return false; }

void platform_place_report(const TextScreen& screen, CursorPlace place) {
    present(screen, 0, true);
    std::string out;
    if (door.connection.ansi) {
        append_move(out, place.row, place.column);
        out += "\x1b[0m";
    } else {
        out += "\r\n";
    }
    send(out);
}

void platform_put_char(uint8_t character) { send(std::string(1, char(character))); }

void platform_key_wait() {
    uint8_t byte;
    while (!line_wait(-1) || line_receive(&byte, 1, true) == 0) {
    }
}

void platform_exit(uint8_t status) { line_exit(status); }
