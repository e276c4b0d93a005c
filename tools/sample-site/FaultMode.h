#pragma once

#include "HttpServer.h"

#include <atomic>
#include <optional>
#include <string_view>

namespace sorenta::site {

enum class FaultMode { None, Refuse, Reset, Stall, Trickle, Http500 };

// "none", "refuse", "reset", "stall", "trickle", "http500"; nothing for any other word.
std::optional<FaultMode> ParseFaultMode(std::string_view word);

// Answers the first `after` requests normally and every later one with the fault.
// Shared by all connection threads.
class FaultPolicy {
public:
    FaultPolicy(FaultMode mode, long after) : mode_(mode), after_(after) {}

    // True when this request is to get the fault; counts the request.
    bool NextIsFaulty();
    // The broken answer for a request that would have got `normal`.
    HttpReply Apply(HttpReply normal) const;

private:
    FaultMode mode_;
    long after_;
    std::atomic<long> seen_{0};
};

}  // namespace sorenta::site
