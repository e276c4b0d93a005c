/*
 * Downloads over HTTP and HTTPS with one libcurl multi handle, shared by all transfers of a
 * client. Submit merely queues an Entry; data moves while Step runs, which starts queued entries
 * up to the connection limit, waits at most once and then calls the callbacks of those that ended.
 * An Entry belongs to the client's map until Take removes it, and its easy handle is then kept for
 * the next transfer. Fetch and Perform are blocking wrappers that call Step until their own
 * transfers are answered or given up.
 */
#include "net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>

namespace sorenta {

namespace {

// When the initialisation throws, call_once does not count it as done, so the next client tries
// again.
void InitialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("通信ライブラリ (libcurl) を初期化できません");
    });
}

// One queued or running transfer.
struct Entry {
    HttpClient::Ticket ticket = 0;
    std::uint64_t rank = 0;
    std::string address;
    HttpSink sink;
    HttpClient::Done done;
    HttpResponse response;
    CURL* easy = nullptr;  // set while running
    // Copied from the options in Submit, because WriteBody is handed nothing but the Entry.
    std::size_t maxBodyBytes = 0;
    // This flag and sinkRefused record why WriteBody stopped a transfer; libcurl itself would
    // report just a write error for both.
    bool tooLarge = false;
    bool sinkRefused = false;
    // libcurl writes here during the transfer, so a running Entry must not move in memory. The map
    // holds it by unique_ptr, which keeps its address fixed.
    char errorText[CURL_ERROR_SIZE] = {};
};

// libcurl calls this for each piece of the body; returning less than the piece's length makes it
// end the transfer.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* entry = static_cast<Entry*>(user);
    const std::size_t length = size * count;
    HttpResponse& response = entry->response;
    // Tested before anything is stored: with a limit of 1000 and 900 bytes received, a piece of
    // 200 is refused whole.
    if (response.bodyBytes + length > entry->maxBodyBytes) {
        entry->tooLarge = true;
        return 0;
    }
    response.bodyBytes += length;
    // With a sink the body goes there piece by piece and response.body stays empty; bodyBytes
    // counts in both cases.
    if (entry->sink) {
        if (!entry->sink(std::string_view(data, length))) {
            entry->sinkRefused = true;
            return 0;
        }
    } else {
        response.body.append(data, length);
    }
    return length;
}

}  // namespace

// Percent-encodes the bytes that may not stand in a request: a space becomes "%20", the byte 0xE6
// "%E6". "%" itself is left alone, so parts that are already encoded are not encoded twice.
std::string RequestAddress(std::string_view address)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(address.size());
    for (const char c : address) {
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
    // Easy handles outside the multi handle, ready for reuse. They keep the options set in
    // newHandle, so fill sets just those that differ per transfer.
    std::vector<CURL*> idle;
    // When transfers are aborted for a stop; set when the stop is first seen.
    std::optional<std::chrono::steady_clock::time_point> abortAt;
    // Raised before use, so the first ticket is 1.
    Ticket lastTicket = 0;
    std::map<Ticket, std::unique_ptr<Entry>> entries;
    // Queued transfers by rank, then by ticket (the order they were queued in).
    std::set<std::pair<std::uint64_t, Ticket>> queue;
    // Equals the number of entries whose easy is set; fill raises it and Take lowers it.
    std::size_t running = 0;
    // The finished transfers whose callbacks Step is calling; one cancelled meanwhile is not called.
    std::set<Ticket> dispatching;
    // The easy handles refer to this list without copying it, so it must outlive them.
    curl_slist* connectTo = nullptr;

    // Order matters: easy handles leave the multi handle before either is freed, and the list they
    // refer to goes last. Callbacks of transfers still pending are not called.
    ~Impl()
    {
        for (auto& [ticket, entry] : entries)
            if (entry->easy != nullptr) {
                curl_multi_remove_handle(multi, entry->easy);
                curl_easy_cleanup(entry->easy);
            }
        for (CURL* easy : idle)
            curl_easy_cleanup(easy);
        if (multi != nullptr)
            curl_multi_cleanup(multi);
        curl_slist_free_all(connectTo);
    }

    // Takes the entry out of the client (ending its transfer when it runs); its handle goes back to idle.
    std::unique_ptr<Entry> Take(Ticket ticket)
    {
        auto found = entries.find(ticket);
        if (found == entries.end())
            return nullptr;
        std::unique_ptr<Entry> entry = std::move(found->second);
        entries.erase(found);
        if (entry->easy != nullptr) {
            curl_multi_remove_handle(multi, entry->easy);
            // The buffer lies in the Entry, which may soon be gone, while the handle lives on in
            // idle.
            curl_easy_setopt(entry->easy, CURLOPT_ERRORBUFFER, nullptr);
            idle.push_back(entry->easy);
            entry->easy = nullptr;
            --running;
        } else {
            // An entry without a handle is still queued, also when fill failed to start it, since
            // fill removes the queue item only after success.
            queue.erase({entry->rank, entry->ticket});
        }
        return entry;
    }
};

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options)), impl_(std::make_unique<Impl>())
{
    InitialiseLibrary();
    // With a limit of 0, fill would never start a transfer.
    options_.maxConnections = std::max(1, options_.maxConnections);
    impl_->multi = curl_multi_init();
    if (impl_->multi == nullptr)
        throw std::runtime_error("通信ライブラリ (libcurl) が転送を用意できません");
    // The multi handle owns the connection cache, so connections outlive single transfers.
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(options_.maxConnections));
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(options_.maxConnections));
    curl_multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, static_cast<long>(options_.maxConnections));
    // curl_slist_append returns null on failure and leaves the old list intact, so connectTo is
    // replaced only on success. After a throw, ~Impl still frees the list and the multi handle.
    for (const std::string& entry : options_.connectTo)
        if (curl_slist* longer = curl_slist_append(impl_->connectTo, entry.c_str()); longer != nullptr)
            impl_->connectTo = longer;
        else
            throw std::runtime_error("libcurl could not keep a connect-to entry");
}

// Defaulted here because destroying impl_ needs the complete Impl.
HttpClient::~HttpClient() = default;

// A stop sets the deadline once, to now plus the grace, and later calls do not extend it; an abort
// pulls it forward to now. With a grace of 5 s, a stop seen at 10 s ends transfers at 15 s, but an
// abort at 12 s ends them at once.
bool HttpClient::Aborting()
{
    const auto now = std::chrono::steady_clock::now();
    if (stopFlags_.abort != nullptr && stopFlags_.abort->load())
        impl_->abortAt = std::min(impl_->abortAt.value_or(now), now);
    else if (stopFlags_.stop != nullptr && stopFlags_.stop->load() && !impl_->abortAt)
        impl_->abortAt = now + options_.stopGrace;
    return impl_->abortAt && now >= *impl_->abortAt;
}

HttpClient::Ticket HttpClient::Submit(std::string address, HttpSink sink, Done onDone, std::uint64_t rank)
{
    auto entry = std::make_unique<Entry>();
    entry->ticket = ++impl_->lastTicket;
    entry->rank = rank;
    entry->address = std::move(address);
    entry->sink = std::move(sink);
    entry->done = std::move(onDone);
    entry->maxBodyBytes = options_.maxBodyBytes;
    // Read before the Entry is moved into the map.
    const Ticket ticket = entry->ticket;
    // Lower ranks start first, equal ranks in the order of submission: tickets 1, 2, 3 with ranks
    // 5, 2, 2 start as 2, 3, 1.
    impl_->queue.insert({rank, ticket});
    impl_->entries.emplace(ticket, std::move(entry));
    return ticket;
}

// Ends the wait in Step early. libcurl allows this call from another thread, and a wakeup sent
// between waits ends the next one.
void HttpClient::Wakeup() { curl_multi_wakeup(impl_->multi); }

// The callback of a cancelled transfer is not called, even when it has ended and is waiting its
// turn in Step. For a ticket already reported this does nothing.
void HttpClient::Cancel(Ticket ticket)
{
    if (!impl_->Take(ticket))
        impl_->dispatching.erase(ticket);
}

std::size_t HttpClient::Pending() const { return impl_->entries.size(); }

// Returns once something has finished, nothing is left or one wait has passed, so a return without
// any callback is normal and the caller has to call again.
void HttpClient::Step()
{
    Impl& impl = *impl_;
    std::vector<std::unique_ptr<Entry>> finished;

    auto newHandle = [&]() -> CURL* {
        if (!impl.idle.empty()) {
            CURL* easy = impl.idle.back();
            impl.idle.pop_back();
            return easy;
        }
        CURL* easy = curl_easy_init();
        if (easy == nullptr)
            return nullptr;
        // Keeps libcurl from using signals for time-outs, which would affect the whole process.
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
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, impl.connectTo);
        return easy;
    };

    // Works for queued and running entries alike, as Take tells them apart. The callback is not
    // called here but at the end of Step.
    auto failWith = [&](Ticket ticket, const char* why, bool aborted) {
        std::unique_ptr<Entry> entry = impl.Take(ticket);
        entry->response.error = why;
        entry->response.aborted = aborted;
        finished.push_back(std::move(entry));
    };

    auto fill = [&] {
        // Each pass either starts a transfer or takes a failed one out of the queue, so the loop
        // ends.
        while (impl.running < static_cast<std::size_t>(options_.maxConnections) && !impl.queue.empty()) {
            const Ticket ticket = impl.queue.begin()->second;
            Entry& entry = *impl.entries.at(ticket);
            CURL* easy = newHandle();
            if (easy == nullptr) {
                failWith(ticket, "転送を用意できません", false);
                continue;
            }
            // May go out of scope after this pass, since libcurl copies the address.
            const std::string wire = RequestAddress(entry.address);
            curl_easy_setopt(easy, CURLOPT_URL, wire.c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &entry);
            curl_easy_setopt(easy, CURLOPT_PRIVATE, &entry);
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, entry.errorText);
            if (curl_multi_add_handle(impl.multi, easy) != CURLM_OK) {
                // Put back by hand: entry.easy is not set yet, so Take would not return the
                // handle.
                impl.idle.push_back(easy);
                failWith(ticket, "転送を始められません", false);
                continue;
            }
            impl.queue.erase(impl.queue.begin());
            entry.easy = easy;
            ++impl.running;
        }
    };

    // Every transfer fails; they are reported in the order they would have started.
    auto failAll = [&](const char* why, bool aborted) {
        // Collected first, because failWith erases from the map that is being walked.
        std::vector<std::pair<std::uint64_t, Ticket>> order;
        for (const auto& [ticket, entry] : impl.entries)
            order.emplace_back(entry->rank, ticket);
        std::sort(order.begin(), order.end());
        for (const auto& [rank, ticket] : order)
            failWith(ticket, why, aborted);
    };

    const bool watched = stopFlags_.stop != nullptr || stopFlags_.abort != nullptr;
    bool waited = false;
    while (finished.empty() && !impl.entries.empty()) {
        if (watched && Aborting()) {
            failAll("中止のため転送を打ち切りました", true);
            break;
        }
        fill();
        // Entries that failed to start are reported at once rather than after a wait.
        if (!finished.empty() || impl.running == 0)
            break;
        int stillRunning = 0;
        if (curl_multi_perform(impl.multi, &stillRunning) != CURLM_OK) {
            failAll("転送の処理に失敗しました", false);
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(impl.multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Entry* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&done));
            HttpResponse& response = done->response;
            // Copied now, as the message is no longer valid once Take removes the handle from the
            // multi handle.
            const CURLcode result = message->data.result;
            if (result == CURLE_OK) {
                // Means that an answer arrived, whatever its status: a 404 completes too.
                response.completed = true;
                curl_easy_getinfo(done->easy, CURLINFO_RESPONSE_CODE, &response.status);
            } else if (done->tooLarge) {
                response.error = "応答が大きすぎます";
            } else if (done->sinkRefused) {
                response.error = "応答を保存できません";
            } else {
                // The library's own words, which name the host, the port or the time-out.
                response.error = std::string("通信エラー: ")
                    + (done->errorText[0] != '\0' ? done->errorText : curl_easy_strerror(result));
                response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
            }
            finished.push_back(impl.Take(done->ticket));
        }
        // After the one wait the loop makes a second round, so data that arrived meanwhile is
        // handled before returning.
        if (!finished.empty() || waited)
            break;
        waited = true;
        // A stop is read between waits, so the wait is short while one can come.
        auto wait = std::chrono::milliseconds(watched ? 100 : 1000);
        // With 30 ms left to the deadline the wait is 30 ms, not 100. Rounding up avoids a run of
        // zero waits just before it, and a deadline already past gives 0.
        if (impl.abortAt)
            wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*impl.abortAt - std::chrono::steady_clock::now()),
                              std::chrono::milliseconds(0), wait);
        if (curl_multi_poll(impl.multi, nullptr, 0, static_cast<int>(wait.count()), nullptr) != CURLM_OK) {
            failAll("通信の待ち合わせに失敗しました", false);
            break;
        }
    }
    // The callbacks may queue or cancel transfers; the finished ones are out of the client already.
    for (const std::unique_ptr<Entry>& entry : finished)
        impl.dispatching.insert(entry->ticket);
    // The tickets were all entered before the first callback, so a callback can cancel any that
    // follow it; erase then finds nothing and that callback is skipped.
    for (std::unique_ptr<Entry>& entry : finished)
        if (impl.dispatching.erase(entry->ticket) > 0 && entry->done)
            entry->done(std::move(entry->response));
}

// A batch of one without a sink: blocks until the transfer ends and returns the body in memory.
HttpResponse HttpClient::Fetch(const std::string& address)
{
    std::vector<HttpTransfer> transfers(1);
    transfers[0].address = address;
    Perform(transfers);
    return std::move(transfers[0].response);
}

// Transfers may end in any order, but onReady is called by rising index: if 2 ends first, it waits
// until 0 and 1 are reported. When onReady returns false, that index still counts as reported and
// the later ones are given up.
void HttpClient::Perform(std::vector<HttpTransfer>& transfers, const std::function<bool(std::size_t index)>& onReady)
{
    const std::size_t count = transfers.size();
    std::vector<char> finished(count, 0);
    std::vector<Ticket> tickets(count);
    for (std::size_t i = 0; i < count; ++i) {
        transfers[i].response = HttpResponse{};
        // Refers to the caller's vector and to a local one, so no such callback may remain in the
        // client when Perform returns; the cancelling at the end ensures that.
        tickets[i] = Submit(transfers[i].address, transfers[i].sink, [&transfers, &finished, i](HttpResponse response) {
            transfers[i].response = std::move(response);
            finished[i] = 1;
        });
    }
    std::size_t nextReport = 0;
    bool abandoned = false;
    while (true) {
        while (!abandoned && nextReport < count && finished[nextReport]) {
            const std::size_t index = nextReport++;
            if (onReady && !onReady(index))
                abandoned = true;
        }
        // An empty client can bring no further answers, so without the last test the loop would
        // spin, for instance after a callback cancelled one of these tickets.
        if (abandoned || nextReport >= count || Pending() == 0)
            break;
        Step();
    }
    // The ones not reported are abandoned: they neither run on nor count as answers.
    for (std::size_t i = nextReport; i < count; ++i) {
        // Does nothing for one that has already ended; its response is kept and gets no error
        // below.
        Cancel(tickets[i]);
        if (!finished[i])
            transfers[i].response.error = "転送を打ち切りました";
    }
}

}  // namespace sorenta
