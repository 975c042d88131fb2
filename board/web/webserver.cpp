#include "board/web/webserver.h"

#include "board/core/boardrow.h"
#include "board/web/webhub.h"
#include "board/web/webpage.h"
#include "board/web/webrequest.h"
#include "common/clock.h"
#include "common/messages.h"
#include "os/errortext.h"
#include "os/socketaddress.h"
#include "os/socketbind.h"
#include "os/socketcontrol.h"

#include <microhttpd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// What a request's context points at: answered at the first call, or
// whole and to be answered at the next, or a message's body coming in.
char WholeMark, AnsweredMark;

struct MessageUpload {
    QByteArray body;
    bool tooLarge = false;
    // Handed to the writer; its connection suspended until written.
    bool writing = false;
    std::atomic<bool> written{false};
    bool left = false;
    QString to;
    QString error;
};

} // namespace

// Leaves each message on a thread of its own, so that a slow or hung share
// holds no other client: the request's connection is suspended meanwhile
// and resumed with the outcome.
class WebMessageWriter {
public:
    WebMessageWriter() : thread_([this] { Run(); }) {}
    ~WebMessageWriter() { Close(); }

    // False once closed: the caller answers at once.
    bool Add(const QString &share, Message message, MessageUpload *upload, MHD_Connection *connection)
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        jobs_.push_back({share, std::move(message), upload, connection});
        wake_.notify_one();
        return true;
    }
    // Writes what was handed over, resuming each connection, then ends.
    void Close()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    struct Job {
        QString share;
        Message message;
        MessageUpload *upload;
        MHD_Connection *connection;
    };

    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return closed_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            QString error;
            job.upload->left = LeaveMessage(job.share, job.message, &error);
            job.upload->error = error;
            // Not touched after: the server's thread answers and frees it.
            job.upload->written.store(true, std::memory_order_release);
            MHD_resume_connection(job.connection);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool closed_ = false;
    std::thread thread_;
};

namespace {

struct StreamContext {
    WebHub *hub;
    WebHub::Stream *stream;
};

MHD_Response *Buffer(QByteArray bytes)
{
    auto *held = new QByteArray(std::move(bytes));
    return MHD_create_response_from_buffer_with_free_callback_cls(
        size_t(held->size()), const_cast<char *>(held->constData()), [](void *cls) { delete static_cast<QByteArray *>(cls); }, held);
}

// An answer sent from the pieces as they are: the rows' JSON and table are
// the row set's bytes, shared by every answer sent meanwhile and freed
// when the last of them lets go, however long a client takes to read.
MHD_Response *Pieces(WebPieces pieces)
{
    auto *held = new WebPieces(std::move(pieces));
    std::vector<MHD_IoVec> iov;
    for (const QByteArray &piece : held->head)
        iov.push_back({piece.constData(), size_t(piece.size())});
    iov.push_back({held->rows->constData(), size_t(held->rows->size())});
    for (const QByteArray &piece : held->tail)
        iov.push_back({piece.constData(), size_t(piece.size())});
    MHD_Response *response = MHD_create_response_from_iovec(
        iov.data(), unsigned(iov.size()), [](void *cls) { delete static_cast<WebPieces *>(cls); }, held);
    if (!response)
        delete held;
    return response;
}

WebGuard::Connection *GuardOf(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<WebGuard::Connection *>(info->socket_context) : nullptr;
}

void AddCommonHeaders(MHD_Response *response, const QByteArray &policy, const char *type)
{
    MHD_add_response_header(response, "Content-Type", type);
    MHD_add_response_header(response, "Content-Security-Policy", policy.constData());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Cache-Control", "no-store");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
}

MHD_Result Queue(MHD_Connection *connection, int status, MHD_Response *response)
{
    if (!response)
        return MHD_NO;
    const MHD_Result result = MHD_queue_response(connection, unsigned(status), response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result Refuse(MHD_Connection *connection, int status)
{
    QByteArray text;
    switch (status) {
    case 404:
        text = "404 Not Found\n";
        break;
    case 405:
        text = "405 Method Not Allowed\n";
        break;
    case 431:
        text = "431 Request Header Fields Too Large\n";
        break;
    case 421:
        text = "421 Misdirected Request\n";
        break;
    default:
        text = "503 Service Unavailable\n";
        break;
    }
    MHD_Response *response = Buffer(text);
    AddCommonHeaders(response, PlainPolicy, "text/plain; charset=utf-8");
    // A refused client has nothing more to ask on this connection, and a
    // kept one would hold a slot another needs.
    MHD_add_response_header(response, "Connection", "close");
    if (status == 405)
        MHD_add_response_header(response, "Allow", "GET, HEAD");
    if (status == 503)
        MHD_add_response_header(response, "Retry-After", QByteArray::number(WebServer::RetryAfterSeconds).constData());
    return Queue(connection, status, response);
}

ssize_t ReadStream(void *cls, uint64_t, char *buf, size_t max)
{
    auto *context = static_cast<StreamContext *>(cls);
    const long n = context->hub->Read(context->stream, buf, max, [](void *cookie) {
        MHD_suspend_connection(static_cast<MHD_Connection *>(cookie));
    });
    if (n < 0)
        return MHD_CONTENT_READER_END_WITH_ERROR;
    return ssize_t(n);
}

void FreeStream(void *cls)
{
    auto *context = static_cast<StreamContext *>(cls);
    context->hub->Close(context->stream);
    delete context;
}

// HEAD answers as GET would now: the page asks it after a refusal, for
// the time to wait.
MHD_Result OpenStream(const WebServer *server, MHD_Connection *connection, bool head)
{
    WebHub *hub = server->Hub();
    if (!server->Guard()->RoomForStream() || (head && !hub->HasRoom()))
        return Refuse(connection, 503);
    if (head) {
        MHD_Response *response = Buffer({});
        AddCommonHeaders(response, PlainPolicy, "text/event-stream; charset=utf-8");
        return Queue(connection, 200, response);
    }
    WebHub::Stream *stream = hub->Open(connection);
    if (!stream)
        return Refuse(connection, 503);
    server->Guard()->Streaming(GuardOf(connection));
    auto *context = new StreamContext{hub, stream};
    MHD_Response *response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 16 * 1024, ReadStream, context, FreeStream);
    if (!response) {
        FreeStream(context);
        return MHD_NO;
    }
    AddCommonHeaders(response, PlainPolicy, "text/event-stream; charset=utf-8");
    return Queue(connection, 200, response);
}

QByteArray HeaderOf(MHD_Connection *connection, const char *name)
{
    return QByteArray(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name));
}

// A message route's answer: text/plain with the Japanese text the page
// shows. Refusals close their connection, as every refusal here does.
MHD_Result AnswerText(MHD_Connection *connection, int status, const QString &text, const char *allow = nullptr,
                      int retryAfter = 0)
{
    MHD_Response *response = Buffer(text.toUtf8() + '\n');
    AddCommonHeaders(response, PlainPolicy, "text/plain; charset=utf-8");
    if (status != 200)
        MHD_add_response_header(response, "Connection", "close");
    if (allow)
        MHD_add_response_header(response, "Allow", allow);
    if (retryAfter > 0)
        MHD_add_response_header(response, "Retry-After", QByteArray::number(retryAfter).constData());
    return Queue(connection, status, response);
}

qint64 ContentLength(MHD_Connection *connection)
{
    const QByteArray text = HeaderOf(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const qint64 length = text.toLongLong(&ok);
    return ok && length >= 0 ? length : std::numeric_limits<qint64>::max();
}

// The body has come whole and passed the headers' rules: the fields, the
// person, the rate, then the store; nullopt when handed to the writer,
// the connection suspended.
std::optional<MHD_Result> TakeMessage(const WebServer *server, MHD_Connection *connection, MessageUpload &upload)
{
    if (upload.tooLarge)
        return AnswerText(connection, 413, MessageTexts::TooLarge);
    const std::optional<MessageFields> fields = ParseMessageFields(upload.body);
    if (!fields)
        return AnswerText(connection, 400, MessageTexts::Form);
    const auto snapshot = server->Hub()->Snapshot();
    const auto &rows = snapshot->Rows();
    if (std::none_of(rows.begin(), rows.end(), [&fields](const WebRow &row) { return row.id == fields->to; }))
        return AnswerText(connection, 404, MessageTexts::Nobody);
    Message message;
    message.to = DisplayNameOf(QByteArray::fromHex(fields->to));
    message.when = Now();
    message.when = message.when.addMSecs(-message.when.time().msec());
    message.from = fields->from;
    message.subjects = fields->subjects;
    message.phone = fields->phone;
    message.text = WithPlainLineBreaks(fields->text);
    message.taker = fields->taker;
    const QString refusal = MessageRefusal(message);
    if (!refusal.isEmpty())
        return AnswerText(connection, 400, refusal);
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    if (const int wait = server->Rate()->Take(nowMs.count()))
        return AnswerText(connection, 429, MessageTexts::Busy, nullptr, wait);
    upload.to = message.to;
    upload.writing = true;
    MHD_suspend_connection(connection);
    if (server->Writer()->Add(server->MessageShare(), std::move(message), &upload, connection))
        return std::nullopt;
    MHD_resume_connection(connection);
    return AnswerText(connection, 503, MessageTexts::Closing);
}

MHD_Result AnswerWritten(MHD_Connection *connection, const MessageUpload &upload)
{
    if (!upload.left)
        return AnswerText(connection, 409, upload.error.isEmpty() ? MessageTexts::Form : upload.error);
    return AnswerText(connection, 200, MessageTexts::Left.arg(upload.to));
}

// POST /message: refused from its headers alone where it can be, so that
// a refused body is never read; else its body is gathered (bounded) and
// taken when whole.
MHD_Result AnswerMessage(const WebServer *server, MHD_Connection *connection, const QByteArray &verb, void **perRequest)
{
    MessagePost post;
    post.allowed = server->MessagesAllowed();
    post.method = verb;
    post.host = HeaderOf(connection, MHD_HTTP_HEADER_HOST);
    post.origin = HeaderOf(connection, MHD_HTTP_HEADER_ORIGIN);
    post.contentType = HeaderOf(connection, MHD_HTTP_HEADER_CONTENT_TYPE);
    post.contentLength = ContentLength(connection);
    post.token = server->Token().Check(HeaderOf(connection, "X-Board-Token"), WebServer::TokenSeconds());
    const MessageVerdict verdict = DecideMessagePost(post);
    if (verdict.status) {
        *perRequest = &AnsweredMark;
        return AnswerText(connection, verdict.status, verdict.text, verdict.allow);
    }
    *perRequest = new MessageUpload;
    return MHD_YES;
}

MHD_Result CountHeader(void *cls, MHD_ValueKind, const char *, const char *)
{
    ++*static_cast<int *>(cls);
    return MHD_YES;
}

MHD_Result Answer(void *cls, MHD_Connection *connection, const char *url, const char *method, const char *,
                  const char *uploadData, size_t *uploadSize, void **perRequest)
{
    const auto *server = static_cast<const WebServer *>(cls);
    WebHub *hub = server->Hub();
    WebGuard::Connection *guarded = GuardOf(connection);
    // Answered at the first call, a request leaves its connection to be
    // closed; one without a body is answered at the second, when it is
    // whole, and the connection can carry the next. Anything refused, or
    // with a body nobody asked for, is answered at once and the body
    // dropped. A message's body alone is read.
    if (*perRequest == &AnsweredMark) {
        if (*uploadSize == 0)
            server->Guard()->Whole(guarded);
        *uploadSize = 0;
        return MHD_YES;
    }
    if (*perRequest && *perRequest != &WholeMark) {
        auto *upload = static_cast<MessageUpload *>(*perRequest);
        if (*uploadSize > 0) {
            if (upload->tooLarge || upload->body.size() + qint64(*uploadSize) > MessageBodyLimit) {
                upload->tooLarge = true;
                upload->body.clear();
            } else {
                upload->body.append(uploadData, qsizetype(*uploadSize));
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        std::optional<MHD_Result> result;
        if (upload->writing) {
            // Resumed by the writer.
            if (!upload->written.load(std::memory_order_acquire))
                return MHD_YES;
            result = AnswerWritten(connection, *upload);
        } else {
            server->Guard()->Whole(guarded);
            result = TakeMessage(server, connection, *upload);
            if (!result)
                return MHD_YES;
        }
        *perRequest = &AnsweredMark;
        delete upload;
        return *result;
    }
    int headers = 0;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, CountHeader, &headers);
    const QByteArray verb(method);
    WebDecision decision = DecideRequest(verb, QByteArray(url), headers);
    if (decision.route != WebRoute::Refused &&
        !HostAllowed(QByteArray(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST)),
                     server->Guard()->Local(guarded), server->HostNames()))
        decision = {421, WebRoute::Refused};
    const bool head = verb == "HEAD";
    const bool body = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH) ||
                      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    // A body still to come keeps its request timed until its end.
    if (!body)
        server->Guard()->Whole(guarded);
    if (decision.route == WebRoute::Message)
        return AnswerMessage(server, connection, verb, perRequest);
    if (*perRequest == nullptr && decision.route != WebRoute::Refused && !body) {
        *perRequest = &WholeMark;
        return MHD_YES;
    }
    *perRequest = &AnsweredMark;
    switch (decision.route) {
    case WebRoute::Refused:
    case WebRoute::Message:
        return Refuse(connection, decision.status);
    case WebRoute::Events:
        return OpenStream(server, connection, head);
    case WebRoute::Json: {
        MHD_Response *response = Pieces(hub->Snapshot()->JsonPieces());
        if (!response)
            return MHD_NO;
        AddCommonHeaders(response, PlainPolicy, "application/json; charset=utf-8");
        return Queue(connection, 200, response);
    }
    case WebRoute::Page: {
        const QByteArray nonce = NewNonce();
        const QByteArray token = server->MessagesAllowed() ? server->Token().Issue(WebServer::TokenSeconds()) : QByteArray();
        MHD_Response *response = Pieces(BoardPagePieces(*hub->Snapshot(), nonce, token));
        if (!response)
            return MHD_NO;
        AddCommonHeaders(response, PagePolicy(nonce), "text/html; charset=utf-8");
        return Queue(connection, 200, response);
    }
    }
    return MHD_NO;
}

// The path exactly as it came: no spelling of ".." or of anything else is
// turned into another path.
size_t KeepEscapes(void *, MHD_Connection *, char *s)
{
    return std::strlen(s);
}

// The query is of no use here, and the library keeps each of its
// arguments in the connection's memory: when that runs out (some hundreds
// of arguments) it neither answers nor closes. Emptied before the library
// reads it (it has split it off at the '?' already).
void *DropQuery(void *, const char *uri, MHD_Connection *)
{
    if (char *query = const_cast<char *>(std::strchr(uri, '?')))
        query[1] = '\0';
    return nullptr;
}

MHD_Result Admit(void *cls, const sockaddr *address, socklen_t)
{
    const auto *guard = static_cast<const WebServer *>(cls)->Guard();
    return guard->Admits(SocketAddressText(address)) ? MHD_YES : MHD_NO;
}

void Notify(void *cls, MHD_Connection *connection, void **socketContext, MHD_ConnectionNotificationCode code)
{
    WebGuard *guard = static_cast<const WebServer *>(cls)->Guard();
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        guard->Closed(static_cast<WebGuard::Connection *>(*socketContext));
        *socketContext = nullptr;
        return;
    }
    const MHD_ConnectionInfo *fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    const MHD_ConnectionInfo *peer = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!fd || !peer)
        return;
    const qintptr socket = qintptr(fd->connect_fd);
    *socketContext = guard->Opened(socket, SocketAddressText(peer->client_addr), SocketLocalAddressText(socket));
}

void Completed(void *cls, MHD_Connection *connection, void **perRequest, MHD_RequestTerminationCode)
{
    // A message's body cut off before its end.
    if (*perRequest && *perRequest != &WholeMark && *perRequest != &AnsweredMark)
        delete static_cast<MessageUpload *>(*perRequest);
    *perRequest = nullptr;
    static_cast<const WebServer *>(cls)->Guard()->Answered(GuardOf(connection));
}

} // namespace

WebServer::WebServer(WebHub *hub) : WebServer(hub, Limits{}) {}

WebServer::WebServer(WebHub *hub, Limits limits)
    : hub_(hub), limits_(limits), rate_(std::make_unique<MessageRate>(limits.messagesPerMinute))
{
}

WebMessageWriter *WebServer::Writer() const
{
    return writer_.get();
}

void WebServer::AllowMessages(const QString &share)
{
    messageShare_ = share;
}

std::int64_t WebServer::TokenSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

WebServer::~WebServer()
{
    Stop();
}

void WebServer::AllowHosts(const QList<QByteArray> &names)
{
    allowed_.clear();
    for (const QByteArray &name : names)
        allowed_ << HostKey(name);
}

bool WebServer::Start(const SocketAddress &address, QString *error)
{
    if (address.AddressFamily() == SocketAddress::Family::None) {
        if (error)
            *error = QStringLiteral("アドレスが IPv4 でも IPv6 でもありません");
        return false;
    }
    names_ = MachineNames();
    for (const QByteArray &name : std::as_const(allowed_)) {
        if (!names_.contains(name))
            names_ << name;
    }
    // Each connection is a descriptor; some are left for files.
    constexpr unsigned Spare = 64;
    WebGuard::Limits guard;
    guard.connections = std::min(limits_.connections, RaiseOpenLimit(limits_.connections + Spare) - Spare);
    guard.perAddress = limits_.perAddress;
    guard.streamReserve = limits_.streamReserve;
    guard.wholeWithinMs = limits_.wholeWithinMs;
    guard_ = std::make_unique<WebGuard>(guard);
    if (MessagesAllowed())
        writer_ = std::make_unique<WebMessageWriter>();
    hub_->SetWake([](void *cookie) { MHD_resume_connection(static_cast<MHD_Connection *>(cookie)); });
    // One thread polling every socket (epoll where there is one): no
    // answer waits on another client, since none is ever waited for.
    unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (address.AddressFamily() == SocketAddress::Family::IPv6)
        flags |= MHD_USE_IPv6;
    daemon_ = MHD_start_daemon(flags, address.Port(), &Admit, this, &Answer, this,
                               MHD_OPTION_SOCK_ADDR, static_cast<const sockaddr *>(address.Data()),
                               MHD_OPTION_CONNECTION_LIMIT, guard.connections,
                               MHD_OPTION_CONNECTION_TIMEOUT, limits_.idleSeconds,
                               MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(limits_.connectionMemory),
                               MHD_OPTION_UNESCAPE_CALLBACK, &KeepEscapes, nullptr,
                               MHD_OPTION_URI_LOG_CALLBACK, &DropQuery, nullptr,
                               MHD_OPTION_NOTIFY_CONNECTION, &Notify, this,
                               MHD_OPTION_NOTIFY_COMPLETED, &Completed, this,
                               MHD_OPTION_END);
    if (!daemon_) {
        if (error) {
            *error = QStringLiteral("%1 で待ち受けできません").arg(address.Text());
            // The library keeps the system's reason to itself: asked again
            // by a bind of our own. One sentence after the colon, so no
            // full stop.
            if (const int why = BindError(address)) {
                QString reason = FileErrorReason(why);
                if (reason.endsWith(u'。'))
                    reason.chop(1);
                *error += QStringLiteral(": ") + reason;
            }
        }
        guard_.reset();
        writer_.reset();
        return false;
    }
    const MHD_DaemonInfo *info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : address.Port();
    return true;
}

void WebServer::Stop()
{
    if (!daemon_)
        return;
    // Every suspended connection must be resumed before the daemon stops.
    hub_->Shutdown();
    if (writer_)
        writer_->Close();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    guard_.reset();
    writer_.reset();
    hub_->SetWake({});
}
