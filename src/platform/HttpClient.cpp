/*
 * Runs lists of HTTP transfers through libcurl's multi interface on the calling thread, with a
 * limited number in flight, and reports results in list order whatever order they finish in.
 * Perform starts transfers, drives them, collects those that are done and refills the free slots;
 * Fetch is a list of one. Easy handles and connections stay in Impl for reuse by later calls. The
 * stop flags are read between waits, and once their deadline has passed the unfinished transfers
 * end as failed.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <optional>
#include <mutex>
#include <stdexcept>

namespace sorenta {

namespace {

void InitialiseLibrary()
{
    // If the initialisation throws, call_once leaves the flag unset, so the next client tries
    // again.
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl could not be initialised");
    });
}

// One transfer in flight on an easy handle.
struct Running {
    HttpTransfer* transfer = nullptr;
    std::size_t index = 0;
    CURL* easy = nullptr;
    std::size_t maxBodyBytes = 0;
    bool tooLarge = false;
    bool sinkRefused = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

// libcurl calls this for each piece of a body and fails the transfer with a write error when the
// result differs from the length offered. The flag set before returning 0 tells Perform which
// refusal it was.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* running = static_cast<Running*>(user);
    const std::size_t length = size * count;
    HttpResponse& response = running->transfer->response;
    // Checked before anything is stored: with a limit of 1000 and 900 bytes taken, a piece of 200
    // is refused whole, while one of 100 still fits.
    if (response.bodyBytes + length > running->maxBodyBytes) {
        running->tooLarge = true;
        return 0;
    }
    response.bodyBytes += length;
    if (running->transfer->sink) {
        if (!running->transfer->sink(std::string_view(data, length))) {
            running->sinkRefused = true;
            return 0;
        }
    } else {
        response.body.append(data, length);
    }
    return length;
}

}  // namespace

// Percent-encodes controls, spaces, non-ASCII bytes and a few delimiters. The percent sign itself
// passes unchanged, so an address that is already encoded isn't encoded twice.
std::string RequestAddress(std::string_view address)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(address.size());
    for (const char c : address) {
        // Where char is signed, bytes from 0x80 up would be negative and index kHex out of range.
        // As unsigned, 0xE3 gives the digits E and 3, so %E3.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}') {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::vector<CURL*> idle;
    // When transfers are aborted for a stop; set when the stop is first seen.
    std::optional<std::chrono::steady_clock::time_point> abortAt;

    ~Impl()
    {
        // The handles here are already detached from the multi handle, and libcurl wants easy
        // handles cleaned up before it.
        for (CURL* easy : idle)
            curl_easy_cleanup(easy);
        if (multi != nullptr)
            curl_multi_cleanup(multi);
    }
};

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options)), impl_(std::make_unique<Impl>())
{
    InitialiseLibrary();
    // With no slot at all, fill would start nothing and Perform would return without a result.
    options_.maxConnections = std::max(1, options_.maxConnections);
    impl_->multi = curl_multi_init();
    if (impl_->multi == nullptr)
        throw std::runtime_error("libcurl could not make a transfer handle");
    // The multi handle owns the connection cache, so connections outlive single transfers.
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(options_.maxConnections));
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(options_.maxConnections));
    curl_multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, static_cast<long>(options_.maxConnections));
}

HttpClient::~HttpClient() = default;

// Turns both flags into one deadline. A stop sets it once, so the grace doesn't begin again on
// later calls; an abort pulls it forward to now. With a grace of 5 s, a stop seen at second 10
// gives 15, and an abort seen at 12 makes it 12. The deadline outlasts the Perform call that set
// it.
bool HttpClient::Aborting()
{
    const auto now = std::chrono::steady_clock::now();
    if (stopFlags_.abort != nullptr && stopFlags_.abort->load())
        impl_->abortAt = std::min(impl_->abortAt.value_or(now), now);
    else if (stopFlags_.stop != nullptr && stopFlags_.stop->load() && !impl_->abortAt)
        impl_->abortAt = now + options_.stopGrace;
    return impl_->abortAt && now >= *impl_->abortAt;
}

HttpResponse HttpClient::Fetch(const std::string& address)
{
    std::vector<HttpTransfer> transfers(1);
    transfers[0].address = address;
    Perform(transfers);
    return std::move(transfers[0].response);
}

// Returns when each transfer has ended or onReady has returned false. onReady runs on this thread
// and must not resize the list, because the Running entries point into it.
void HttpClient::Perform(std::vector<HttpTransfer>& transfers, const std::function<bool(std::size_t index)>& onReady)
{
    const std::size_t count = transfers.size();
    for (HttpTransfer& transfer : transfers)
        transfer.response = HttpResponse{};
    std::vector<std::unique_ptr<Running>> running;
    std::vector<char> finished(count, 0);
    std::size_t nextStart = 0;
    std::size_t nextReport = 0;
    bool abandoned = false;

    // Options set here stay on the handle when it is reused; start sets those that change with
    // each transfer.
    auto takeHandle = [&]() -> CURL* {
        if (!impl_->idle.empty()) {
            CURL* easy = impl_->idle.back();
            impl_->idle.pop_back();
            return easy;
        }
        CURL* easy = curl_easy_init();
        if (easy == nullptr)
            return nullptr;
        // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options_.maxRedirects);
        // Neither the site nor a redirect may lead to a local file or another protocol.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedBytes);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.lowSpeedTime.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.transferTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_USERAGENT, options_.userAgent.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
        return easy;
    };

    auto start = [&](std::size_t index) {
        auto entry = std::make_unique<Running>();
        entry->transfer = &transfers[index];
        entry->index = index;
        entry->maxBodyBytes = options_.maxBodyBytes;
        entry->easy = takeHandle();
        // A transfer that can't start counts as finished; otherwise report would stop at its index
        // and hold back those after it.
        if (entry->easy == nullptr) {
            transfers[index].response.error = "no transfer handle";
            finished[index] = 1;
            return;
        }
        const std::string wire = RequestAddress(transfers[index].address);
        curl_easy_setopt(entry->easy, CURLOPT_URL, wire.c_str());
        // libcurl keeps these raw pointers. They stay good while the vector grows, as each Running
        // is allocated on its own.
        curl_easy_setopt(entry->easy, CURLOPT_WRITEDATA, entry.get());
        curl_easy_setopt(entry->easy, CURLOPT_PRIVATE, entry.get());
        curl_easy_setopt(entry->easy, CURLOPT_ERRORBUFFER, entry->errorText);
        if (curl_multi_add_handle(impl_->multi, entry->easy) != CURLM_OK) {
            impl_->idle.push_back(entry->easy);
            transfers[index].response.error = "the transfer could not be started";
            finished[index] = 1;
            return;
        }
        running.push_back(std::move(entry));
    };

    // The error buffer lies inside the Running that erase destroys, so the handle must let go of
    // it first. The entry pointer is dead after this call.
    auto release = [&](Running* entry) {
        curl_multi_remove_handle(impl_->multi, entry->easy);
        curl_easy_setopt(entry->easy, CURLOPT_ERRORBUFFER, nullptr);
        impl_->idle.push_back(entry->easy);
        running.erase(std::find_if(running.begin(), running.end(),
                                   [entry](const std::unique_ptr<Running>& r) { return r.get() == entry; }));
    };

    auto fill = [&] {
        // A loop rather than one start per free slot, since a start that fails takes no slot.
        while (!abandoned && running.size() < static_cast<std::size_t>(options_.maxConnections) && nextStart < count)
            start(nextStart++);
    };

    // Reports only the unbroken run of finished transfers. If 0 and 2 are done, only 0 is
    // reported; when 1 ends, 1 and 2 follow.
    auto report = [&] {
        while (!abandoned && nextReport < count && finished[nextReport]) {
            const std::size_t index = nextReport++;
            if (onReady && !onReady(index))
                abandoned = true;
        }
    };

    // Ends every transfer not yet finished as failed; they are still reported, in order, so the
    // caller sees each failure (unless it has abandoned the rest).
    auto failRest = [&](const char* why, bool aborted) {
        while (!running.empty()) {
            HttpResponse& response = running.back()->transfer->response;
            response.error = why;
            response.aborted = aborted;
            finished[running.back()->index] = 1;
            release(running.back().get());
        }
        for (; nextStart < count; ++nextStart) {
            transfers[nextStart].response.error = why;
            transfers[nextStart].response.aborted = aborted;
            finished[nextStart] = 1;
        }
        report();
    };
    // Unlike failRest, this reports nothing, as the caller wants no more results. Transfers that
    // were never started keep their empty response.
    auto abandonRest = [&] {
        while (!running.empty()) {
            running.back()->transfer->response.error = "abandoned";
            release(running.back().get());
        }
    };

    const bool watched = stopFlags_.stop != nullptr || stopFlags_.abort != nullptr;
    // Asked before the first fill, so nothing is started once the deadline has passed.
    if (watched && Aborting()) {
        failRest("aborted for a stop", true);
        return;
    }
    fill();
    report();
    while (!running.empty()) {
        int stillRunning = 0;
        if (curl_multi_perform(impl_->multi, &stillRunning) != CURLM_OK) {
            failRest("the transfer engine failed", false);
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(impl_->multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Running* entry = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&entry));
            HttpResponse& response = entry->transfer->response;
            const CURLcode result = message->data.result;
            // CURLE_OK means that the exchange went through: a 404 also counts as completed, with
            // its code in status. The two flags are asked before libcurl's own text, because both
            // refusals come back as a plain write error.
            if (result == CURLE_OK) {
                response.completed = true;
                curl_easy_getinfo(entry->easy, CURLINFO_RESPONSE_CODE, &response.status);
            } else if (entry->tooLarge) {
                response.error = "the response is too large";
            } else if (entry->sinkRefused) {
                response.error = "the response could not be stored";
            } else {
                response.error = entry->errorText[0] != '\0' ? entry->errorText : curl_easy_strerror(result);
                response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
            }
            finished[entry->index] = 1;
            // Comes last, as it destroys the entry, and removing the handle also invalidates
            // message.
            release(entry);
        }
        report();
        if (abandoned) {
            abandonRest();
            break;
        }
        if (watched && Aborting()) {
            failRest("aborted for a stop", true);
            break;
        }
        fill();
        // fill may have marked transfers that failed to start; with nothing running, the loop ends
        // below and they would go unreported.
        report();
        if (running.empty())
            break;
        // A stop is read between waits, so the wait is short while one can come.
        auto wait = std::chrono::milliseconds(watched ? 100 : 1000);
        // Wakes at the deadline if that comes sooner: with 30 ms left the wait is 30 instead of
        // 100, and 0 once it has passed. Rounding up avoids a string of zero waits in the last
        // fraction of a millisecond.
        if (impl_->abortAt)
            wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*impl_->abortAt - std::chrono::steady_clock::now()),
                              std::chrono::milliseconds(0), wait);
        if (curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(wait.count()), nullptr) != CURLM_OK) {
            failRest("waiting for the network failed", false);
            break;
        }
    }
}

}  // namespace sorenta
