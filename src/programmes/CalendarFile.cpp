/*
 * Saves a programme as an .ics file under a name made from its title. SafeStem cleans the title,
 * NameWithTail fits it and the ending into the byte limit, and SaveProgrammeCalendar tries
 * numbered endings until WriteNewFile creates a file or fails. The outcome travels in
 * SavedCalendar, from which SavedCalendarMessage makes the user's text.
 */
#include "programmes/CalendarFile.h"

#include "files/NewFile.h"
#include "programmes/IcalDocument.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace sorenta {

namespace {

constexpr std::string_view kExtension = ".ics";
constexpr int kMaxNumberedNames = 1000;

// Covers control characters and invisible or direction-changing ones; U+202E, for example,
// reverses the text after it and could disguise how a name ends.
bool IsControlOrDirection(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

bool IsBlank(char32_t c) { return c == U' ' || c == 0xA0 || c == 0x3000; }

// The longest prefix of the characters whose UTF-8 takes at most maxBytes.
std::string Utf8Within(const std::u32string& characters, std::size_t maxBytes)
{
    std::string out;
    for (const char32_t c : characters) {
        std::string one;
        AppendUtf8(one, c);
        // Stops before a character that would not fit whole, so no UTF-8 sequence is cut.
        if (out.size() + one.size() > maxBytes)
            break;
        out += one;
    }
    return out;
}

// Replacing comes before trimming, so a "_" made here is never trimmed: "..A/B " becomes "A_B".
// Trailing dots may stay, as an ending always follows.
std::u32string SafeStem(std::string_view title)
{
    std::u32string codes = DecodeUtf8(title);
    for (char32_t& c : codes)
        if (IsControlOrDirection(c) || c == U'/' || c == U'\\' || c == kReplacementCharacter)
            c = U'_';
    const auto first = std::find_if(codes.begin(), codes.end(), [](char32_t c) { return c != U'.' && !IsBlank(c); });
    codes.erase(codes.begin(), first);
    while (!codes.empty() && IsBlank(codes.back()))
        codes.pop_back();
    return codes.empty() ? U"番組" : codes;
}

std::string NameWithTail(const std::u32string& stem, const std::string& tail, std::size_t maxBytes)
{
    // With 255 bytes and ".ics", 251 remain, enough for 83 characters of three bytes; " (2).ics"
    // leaves 247, enough for 82. The test keeps the unsigned subtraction from wrapping when the
    // tail is longer than the limit.
    const std::size_t room = maxBytes > tail.size() ? maxBytes - tail.size() : 0;
    std::string kept = Utf8Within(stem, room);
    if (kept.empty())
        kept = "_";
    return kept + tail;
}

}  // namespace

std::string CalendarFileName(const Programme& programme, std::size_t maxBytes)
{
    return NameWithTail(SafeStem(programme.title), std::string(kExtension), maxBytes);
}

SavedCalendar SaveProgrammeCalendar(const std::filesystem::path& folder, const Programme& programme, int alarmMinutes,
                                    const DateTime& stampUtc)
{
    SavedCalendar saved;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        saved.failure = WriteFailure{error.value(), folder};
        return saved;
    }
    const std::string text = IcalendarText({programme}, IcalOptions{stampUtc, alarmMinutes});
    const std::u32string stem = SafeStem(programme.title);
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
        // The number belongs to the tail, so a long title is shortened and the number survives;
        // otherwise all attempts could end in the same name.
        const std::string tail = (number == 1 ? std::string() : " (" + std::to_string(number) + ")") + std::string(kExtension);
        const std::filesystem::path path = folder / NameWithTail(stem, tail, 255);
        WriteFailure failure;
        // Whether a name is free is learned from the attempt to create the file, not from a check
        // beforehand. The continue under Taken goes on to the next number of the for loop.
        switch (WriteNewFile(path, text, &failure)) {
        case NewFileOutcome::Written:
            saved.saved = true;
            saved.path = path;
            return saved;
        case NewFileOutcome::Taken:
            continue;
        case NewFileOutcome::Failed:
            saved.failure = failure;
            return saved;
        }
    }
    // All 1000 names were taken, which is reported as an existing-file error for the folder.
    saved.failure = WriteFailure{EEXIST, folder};
    return saved;
}

std::string SavedCalendarMessage(const SavedCalendar& saved, int alarmMinutes)
{
    if (saved.saved)
        return "番組をカレンダーのファイルに保存しました（開始の " + std::to_string(alarmMinutes)
            + " 分前に通知します）。\r\nカレンダーのアプリで開くと追加できます。\r\n" + saved.path.string();
    return WithWriteFailureLine("カレンダーのファイルを保存できませんでした。\r\n" + saved.failure.folder.string(),
                                saved.failure);
}

}  // namespace sorenta
