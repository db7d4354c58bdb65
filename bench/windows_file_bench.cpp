// Times one whole Destroy on Windows (read, decode, rewrite, encode and the atomic save, as the
// window's action runs it) against a plain atomic copy of the same sizes, in the active ANSI code
// page. One measurement per process: Windows keeps only one high-water mark of a process's memory,
// so each run's peak is its own. scripts/wine-bench.sh runs the rounds and prints the ratios.
// Plain timing rather than Google Benchmark, which Debian does not package for MinGW.
//
// Usage: shatterwick_windows_bench prepare|destroy|window|pressed|escaped|copy|cancel|read|encode
//            FOLDER MEGABYTES [small]
//   prepare  writes FOLDER/bench-MEGABYTES.group in the code page, and the output's size beside it;
//            with "small", of small named blocks with accented names and comments
//            (small_named_blocks) instead of the realistic text
//   destroy  one Destroy of that file at level 100
//   window   the same through the window's panel: the file chosen through the file button and
//            "Destroy!" pressed, with dialogs that answer at once; timed from the press to the Info box,
//            with the longest time the window went without answering a timer of 10 ms
//   pressed  the same as the user sees it (pressed_window_windows.h): the real window on the
//            windows platform, Destroy! pressed through the window system's input, timed to the
//            first paint of the real "Info" box; its silence is the longest that a WM_NULL from a
//            second process waited for the window (under Wine it needs an X display)
//   escaped  the same, with Escape pressed in the progress window when nine tenths are written;
//            timed from the Escape to the end of the progress window; -1 where the run is over before
//            any progress window shows
//   ask HWND FILE  that second process: asks the window until it is gone, and writes the longest
//            wait in milliseconds to FILE
//   copy     reads the file whole and writes the output's number of bytes through QSaveFile
//   cancel   a Destroy stopped near the end of its save; its silence_ms is the time from the stop
//            to the end of the run
//   read     only reads and decodes the file
//   encode   reads, rewrites and encodes, writing nothing
// Prints: code_page=... megabytes=... step=... milliseconds=... peak_added_mib=... input_mib=...
//         silence_ms=... (the longest the run went without telling its progress, or the window
//         without answering; 0 for the copy)

#include "damage/block_rewriting.h"
#include "damage/damage_pattern.h"
#include "group_file/destroy_group_file.h"
#include "group_file/group_file.h"
#include "group_text/group_text.h"
#include "ui/action_frame.h"
#include "ui/main_application.h"
#include "ui/platform_dialogs.h"

#include "group_texts.h"
#include "late_cancel.h"
#include "longest_silence.h"
#include "plain_atomic_copy.h"
#include "pressed_window_windows.h"
#include "window_asker_windows.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QtPlugin>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr std::size_t mebibyte = std::size_t { 1 } << 20;

struct Memory {
    std::size_t now;
    std::size_t peak;
};

// User and kernel time of this process so far, in milliseconds.
double processor_milliseconds()
{
    FILETIME created {}, exited {}, kernel {}, user {};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto const ticks = [](FILETIME const& time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 10000.0;
}

Memory working_set()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return { counters.WorkingSetSize, counters.PeakWorkingSetSize };
}

// A name in the user's language for every block, in characters the code page holds.
std::string block_name(UINT code_page)
{
    switch (code_page) {
    case 932:
        return "\xE6\xA9\x8B\xE3\x81\xAE\xE6\xAE\x8B\xE9\xAA\xB8 \xE6\x9D\xB1"; // 橋の残骸 東
    case 65001:
        return "Br\xC3\xBC"
               "cke \xD0\xBC\xD0\xBE\xD1\x81\xD1\x82 \xE6\xA9\x8B \xF0\x9F\x94\xA5"; // Brücke мост 橋 🔥
    default:
        return "Br\xC3\xBC"
               "cke \xC3\xBC"
               "ber den Flu\xC3\x9F \xE2\x80\x93 5 \xE2\x82\xAC"; // Brücke über den Fluß – 5 €
    }
}

bool write_file(QString const& path, std::string const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

// Answers the panel's dialogs at once: the file dialog with the bench file, the boxes by noting
// when and what they showed.
class AnsweringDialogs final : public shatterwick::PlatformDialogs {
public:
    explicit AnsweringDialogs(QString file)
        : chosen(std::move(file))
    {
    }

    QString choose_file(QWidget*) override { return chosen; }
    void show_error(QWidget*, QString const& text) override { shown(text); }
    void show_info(QWidget*, QString const& text) override { shown(text); }

    QString box_text;
    std::chrono::steady_clock::time_point box_time;

private:
    void shown(QString const& text)
    {
        box_time = std::chrono::steady_clock::now();
        box_text = text;
    }

    QString chosen;
};

// One Destroy through the panel, from the press of "Destroy!" to its box, with a timer on the
// window's thread that tells how long the window went without answering.
bool destroy_through_the_window(QString const& input, char* program, Memory& before,
    std::chrono::steady_clock::time_point& start, std::chrono::steady_clock::time_point& end, double& silence_ms)
{
    char platform_option[] = "-platform";
    char platform[] = "offscreen";
    char* arguments[] = { program, platform_option, platform, nullptr };
    int count = 3;
    QApplication application(count, arguments);
    MainApplication window;
    AnsweringDialogs dialogs(QString(input).replace('\\', '/'));
    window.action_frame->use_dialogs(dialogs);
    window.action_frame->set_filename->click();
    auto last_answer = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longest {};
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        auto const now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last_answer);
        last_answer = now;
    });
    ticker.start(10);
    before = working_set();
    start = last_answer = std::chrono::steady_clock::now();
    window.action_frame->destruct_action->click();
    end = dialogs.box_time;
    longest = std::max(longest, end - last_answer);
    silence_ms = std::chrono::duration<double, std::milli>(longest).count();
    return dialogs.box_text == "New file has been created!";
}

// Encodes each piece as a save would, and keeps nothing.
class DiscardingSink final : public shatterwick::TextSink {
public:
    bool write(std::string_view piece) override
    {
        bytes.clear();
        return encoder.encode(piece, bytes);
    }

private:
    shatterwick::GroupTextEncoder encoder;
    std::string bytes;
};

} // namespace

Q_IMPORT_PLUGIN(QOffscreenIntegrationPlugin)

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    std::string const step = argv[1];
    if (step == "ask")
        return shatterwick::bench::ask_window(
            reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 10))),
            QString::fromLocal8Bit(argv[3]));
    QString const folder = QString::fromLocal8Bit(argv[2]);
    std::size_t const megabytes = std::strtoul(argv[3], nullptr, 10);
    QString const input = folder + QString("/bench-%1.group").arg(megabytes);
    QString const output = folder + QString("/bench-%1_destroyed.Group").arg(megabytes);
    QString const output_size_file = folder + QString("/bench-%1.output-size").arg(megabytes);
    UINT const code_page = GetACP();

    if (step == "prepare") {
        bool const small = argc == 5 && std::string(argv[4]) == "small";
        // Code page 932 has none of the Western European letters: there the name and the comment
        // are Japanese.
        std::string const text = !small
            ? shatterwick::bench::realistic_group_text(megabytes * mebibyte, block_name(code_page))
            : code_page == 932 ? shatterwick::bench::small_named_blocks(
                                     megabytes * mebibyte, "\xE9\x83\xA8\xE5\x93\x81", block_name(code_page))
                               : shatterwick::bench::small_named_blocks(megabytes * mebibyte);
        auto const bytes = shatterwick::encode_group_text(text);
        if (!bytes || !write_file(input, *bytes))
            return 1;
        if (shatterwick::destroy_group_file(input, 100) != shatterwick::DestroyOutcome::created)
            return 1;
        auto const output_size = QFileInfo(output).size();
        QFile::remove(output);
        return write_file(output_size_file, std::to_string(output_size)) ? 0 : 1;
    }

    QFile size_file(output_size_file);
    if (!size_file.open(QIODevice::ReadOnly))
        return 1;
    auto const output_size = static_cast<std::size_t>(size_file.readAll().toULongLong());
    Memory before = working_set();
    double const processor_before = processor_milliseconds();
    auto start = std::chrono::steady_clock::now();
    auto end = start;
    bool ok = false;
    double silence_ms = 0;
    if (step == "destroy") {
        shatterwick::bench::LongestSilence silence;
        ok = shatterwick::destroy_group_file(input, 100, {}, &silence) == shatterwick::DestroyOutcome::created;
        silence_ms = silence.milliseconds();
    } else if (step == "copy")
        ok = shatterwick::bench::plain_atomic_copy(input, output, output_size);
    else if (step == "cancel") {
        // The silence is here the time from the stop to the end of the run.
        shatterwick::bench::LateCancel cancel;
        ok = shatterwick::destroy_group_file(input, 100, {}, &cancel) == shatterwick::DestroyOutcome::cancelled;
        silence_ms = cancel.milliseconds_since_the_stop();
    } else if (step == "read")
        ok = shatterwick::read_group_file(input).has_value();
    else if (step == "encode") {
        // Read, rewrite and encode, with nothing written: what a Destroy costs without its save.
        auto const text = shatterwick::read_group_file(input);
        DiscardingSink sink;
        ok = text && shatterwick::rewrite_blocks(*text, shatterwick::make_damage_pattern(100).damaged, sink);
    } else if (step == "window")
        ok = destroy_through_the_window(input, argv[0], before, start, end, silence_ms);
    else if (step == "pressed" || step == "escaped") {
        auto const run = (step == "pressed"
                ? shatterwick::bench::press_destroy_until_the_box
                : shatterwick::bench::press_escape_late)(input, folder + "/asked-longest-wait", argv[0]);
        ok = run.ok;
        end = start
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double, std::milli>(run.milliseconds));
        silence_ms = run.longest_wait_ms;
    } else
        return 2;
    if (step == "destroy" || step == "copy" || step == "cancel" || step == "read" || step == "encode")
        end = std::chrono::steady_clock::now();
    auto const elapsed = std::chrono::duration<double, std::milli>(end - start).count();
    double const processor = processor_milliseconds() - processor_before;
    Memory const after = working_set();
    QFile::remove(output);
    if (!ok)
        return 1;
    std::printf("code_page=%u megabytes=%zu step=%s milliseconds=%.0f processor_ms=%.0f peak_added_mib=%.1f "
                "input_mib=%.1f silence_ms=%.0f\n",
        code_page, megabytes, step.c_str(), elapsed, processor,
        static_cast<double>(after.peak - std::min(after.peak, before.now)) / static_cast<double>(mebibyte),
        static_cast<double>(QFileInfo(input).size()) / static_cast<double>(mebibyte), silence_ms);
    return 0;
}
