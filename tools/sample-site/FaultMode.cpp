/*
 * Turns a fault word into a mode, decides by a running count which requests get the fault, and
 * builds the reply for those.
 */
#include "FaultMode.h"

namespace sorenta::site {

std::optional<FaultMode> ParseFaultMode(std::string_view word)
{
    if (word == "none")
        return FaultMode::None;
    if (word == "refuse")
        return FaultMode::Refuse;
    if (word == "reset")
        return FaultMode::Reset;
    if (word == "stall")
        return FaultMode::Stall;
    if (word == "trickle")
        return FaultMode::Trickle;
    if (word == "http500")
        return FaultMode::Http500;
    return std::nullopt;
}

bool FaultPolicy::NextIsFaulty()
{
    // Without a fault the request is not even counted.
    if (mode_ == FaultMode::None)
        return false;
    // fetch_add returns the count before this request, atomically, so two threads never draw the
    // same number. With after_ 2 the first two requests draw 0 and 1 and pass; the third draws 2
    // and is faulty.
    return seen_.fetch_add(1) >= after_;
}

HttpReply FaultPolicy::Apply(HttpReply normal) const
{
    switch (mode_) {
    case FaultMode::None:
        return normal;
    case FaultMode::Refuse:
        normal.action = HttpReply::Action::Refuse;
        return normal;
    case FaultMode::Reset:
        normal.action = HttpReply::Action::CutMidBody;
        return normal;
    case FaultMode::Stall:
        normal.action = HttpReply::Action::Stall;
        return normal;
    case FaultMode::Trickle:
        normal.action = HttpReply::Action::Trickle;
        return normal;
    case FaultMode::Http500: {
        // Starts from a fresh reply, so nothing of the normal one, its action included, carries
        // over.
        HttpReply failure;
        failure.status = 500;
        failure.contentType = "text/html";
        failure.body = "<html><body>500 Internal Server Error</body></html>\n";
        return failure;
    }
    }
    return normal;
}

}  // namespace sorenta::site
