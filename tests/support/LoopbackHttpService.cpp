#include "tests/support/LoopbackHttpService.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace TestSupport {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Sends the headers and the first half of the body, then fails, which makes the server drop the connection.
void sendHalfAndClose(httplib::Response& response, const LoopbackHttpService::Reply& reply) {
    auto body = std::make_shared<std::string>(reply.body);
    response.set_content_provider(body->size(), reply.contentType,
                                  [body](size_t offset, size_t, httplib::DataSink& sink) {
                                      size_t half = body->size() / 2;
                                      if (offset >= half) return false;
                                      sink.write(body->data() + offset, half - offset);
                                      return true;
                                  });
}

} // namespace

std::string LoopbackHttpService::Request::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) return value;
    }
    return {};
}

bool LoopbackHttpService::Request::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return equalsIgnoringCase(h.first, name); });
}

LoopbackHttpService::LoopbackHttpService() : server_(std::make_unique<httplib::Server>()) {
    auto plain = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response, nullptr);
    };
    auto withBody = [this](const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader) { handle(request, response, &reader); };
    server_->Get(".*", plain);
    server_->Delete(".*", plain);
    server_->Post(".*", withBody);
    server_->Put(".*", withBody);
    server_->Patch(".*", withBody);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the loopback HTTP service could not bind a port");
    // The socket already listens once bound: requests made before the thread runs wait in its backlog.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the server runs would be forgotten, leaving the thread to listen for ever.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpService::~LoopbackHttpService() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    server_->stop();
    thread_.join();
}

std::string LoopbackHttpService::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackHttpService::script(const std::string& method, const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    routes_[{method, path}] = Route{std::move(replies), 0};
}

std::vector<LoopbackHttpService::Request> LoopbackHttpService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<LoopbackHttpService::Request> LoopbackHttpService::requests(const std::string& method,
                                                                        const std::string& path) const {
    std::vector<Request> matching;
    for (auto& request : requests()) {
        if (request.method == method && request.path == path) matching.push_back(std::move(request));
    }
    return matching;
}

LoopbackHttpService::Reply LoopbackHttpService::nextReply(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = routes_.find({method, path});
    if (it == routes_.end() || it->second.replies.empty()) return Reply::json(404, R"({"error":"not found"})");
    auto& route = it->second;
    const Reply& reply = route.replies[std::min(route.next, route.replies.size() - 1)];
    ++route.next;
    return reply;
}

void LoopbackHttpService::record(Request request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

void LoopbackHttpService::holdUntilStopped() {
    std::unique_lock lock(mutex_);
    stopping_.wait(lock, [this] { return stopped_; });
}

bool LoopbackHttpService::pauseUnlessStopped(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !stopping_.wait_for(lock, duration, [this] { return stopped_; });
}

void LoopbackHttpService::streamForever(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    bool trickle = reply.action == Reply::Action::trickle;
    auto every = reply.trickleEvery;
    auto block = std::make_shared<std::string>(trickle ? 1 : 64 * 1024, '7');
    response.set_chunked_content_provider(reply.contentType,
                                          [this, trickle, every, block](size_t, httplib::DataSink& sink) {
                                              if (trickle && !pauseUnlessStopped(every)) return false;
                                              bool stopping = false;
                                              {
                                                  std::lock_guard lock(mutex_);
                                                  stopping = stopped_;
                                              }
                                              // A client that gave up makes the write fail, which ends the stream.
                                              return !stopping && sink.write(block->data(), block->size());
                                          });
}

void LoopbackHttpService::handle(const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader* reader) {
    Request seen{request.method, request.target, request.path, {}, request.body, false};
    for (const auto& [name, value] : request.headers) seen.headers.emplace_back(name, value);
    Reply reply = nextReply(request.method, request.path);
    if (reader != nullptr) {
        size_t expected = request.get_header_value<uint64_t>("Content-Length");
        bool cut = reply.action == Reply::Action::closeHalfway;
        (*reader)([&](const char* data, size_t length) {
            seen.body.append(data, length);
            // Stop reading once half has arrived: the rest of the upload is lost with the connection.
            if (cut && seen.body.size() >= expected / 2) {
                seen.bodyCut = true;
                return false;
            }
            return true;
        });
    }
    record(seen);
    switch (reply.action) {
    case Reply::Action::answer:
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) response.set_header(name, value);
        response.set_content(reply.body, reply.contentType);
        break;
    case Reply::Action::closeHalfway:
        response.status = reply.status;
        sendHalfAndClose(response, reply);
        break;
    case Reply::Action::neverAnswer:
        holdUntilStopped();
        response.status = 503;
        break;
    case Reply::Action::endless:
    case Reply::Action::trickle:
        streamForever(response, reply);
        break;
    }
}

} // namespace TestSupport
