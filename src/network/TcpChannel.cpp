#include "network/TcpChannel.h"

#include <asio.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "lua/Lua.h"
#include "network/BytesAllocator.h"
#include "network/TcpStreamCoDec.h"

namespace Network {

namespace {

// The socket layer: one io_context run by one thread for every channel of the process.
class SocketService {
public:
    SocketService() : guard_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {}
    ~SocketService() {
        guard_.reset();
        io_.stop();
        thread_.join();
    }
    static SocketService& Get() {
        static SocketService service;
        return service;
    }
    asio::io_context& io() { return io_; }

private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

std::atomic<uint64_t> g_nextSocketId{1};

// An operation on a socket that was closed meanwhile reports nothing.
bool ClosedMeanwhile(const std::error_code& ec) {
    return ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor;
}

std::string FullText(const std::error_code& ec) {
    return ec.message() + " (" + ec.category().name() + " " + std::to_string(ec.value()) + ")";
}

// The socket error's name ("ECONNRESET"); an error without one reads as its category and number.
std::string ErrorName(const std::error_code& ec) {
    if (ec.category() == asio::error::get_system_category() || ec.category() == std::generic_category())
        if (const char* name = strerrorname_np(ec.value())) return name;
    return std::string(ec.category().name()) + " " + std::to_string(ec.value());
}

void Post(TcpChannel::CommandQueue& queue, SocketCommand::Type type, uint64_t socket, std::error_code ec = {},
          int32_t sent = 0) {
    SocketCommand cmd;
    cmd.DataType = type;
    cmd.Socket = socket;
    cmd.Exception = ec;
    cmd.SendBytesNum = sent;
    queue.Enqueue(std::move(cmd));
}

}  // namespace

// One connection attempt's socket with its own connect timer, so a late completion of an old
// attempt never touches the current one. The connect and its timer run on the socket thread. Once
// connected, the main thread takes the descriptor out of the socket layer and does every send and
// receive on it itself, so a reply arriving wakes no thread but the one that reads it.
struct TcpChannel::SocketState {
    explicit SocketState(asio::io_context& io) : socket(io), connectTimer(io), id(g_nextSocketId++) {}
    asio::ip::tcp::socket socket;
    asio::steady_timer connectTimer;
    bool connectEnded = false;
    uint64_t id;
    int fd = -1;  // the connected descriptor, once released from the socket layer
    // Filled only by PollReceive on the main thread, which copies what came into a pooled chunk at
    // once: it holds nothing from one receive to the next.
    uint8_t recvBuffThread[1024];
};

TcpChannel::TcpChannel() : _recvMsgContent(1024), _socketCommandQueue(std::make_shared<CommandQueue>()) {}

TcpChannel::TcpChannel(std::string host_, int32_t port_, std::string tag_) : TcpChannel() {
    host = std::move(host_);
    port = port_;
    tag = std::move(tag_);
}

TcpChannel::~TcpChannel() { Engine::Guard([this] { Close(); }); }

asio::ip::address TcpChannel::GetTrueIp(const std::vector<asio::ip::address>& addresses) {
    const asio::ip::address* v4 = nullptr;
    const asio::ip::address* v6 = nullptr;
    for (const auto& a : addresses) {
        if (a.is_v6()) v6 = &a;
        else if (a.is_v4() && !v4) v4 = &a;
    }
    if (v6) return *v6;
    if (v4) return *v4;
    throw Engine::ArgumentError("no IPv4 or IPv6 address");
}

void TcpChannel::Connect() { Connect(host, port); }

void TcpChannel::Connect(const std::string& host_, int32_t port_) {
    if (_state != ConnectionState::STOPPED) return;
    if (port_ < 0 || port_ > 65535) throw Engine::ArgumentError("port out of range: " + std::to_string(port_));
    auto& io = SocketService::Get().io();

    std::error_code ec;
    asio::ip::address address = asio::ip::make_address(host_, ec);
    if (ec) {
        asio::ip::tcp::resolver resolver(io);
        auto results = resolver.resolve(host_, std::to_string(port_));  // throws on failure
        std::vector<asio::ip::address> found;
        for (const auto& r : results) found.push_back(r.endpoint().address());
        address = GetTrueIp(found);
    }

    auto s = std::make_shared<SocketState>(io);
    s->socket.open(address.is_v6() ? asio::ip::tcp::v6() : asio::ip::tcp::v4());
    s->socket.set_option(asio::ip::tcp::no_delay(true));
    Engine::Log::Info("socket begin connect");

    auto queue = _socketCommandQueue;
    asio::ip::tcp::endpoint endpoint(address, static_cast<uint16_t>(port_));
    asio::post(io, ([s, endpoint, queue, timeout = _connectTimeout] {
        // The timer and the connect share the socket thread, so exactly one of them ends the attempt.
        s->connectTimer.expires_after(timeout);
        s->connectTimer.async_wait(([s, queue](const std::error_code& error) {
            if (error || s->connectEnded) return;  // cancelled: the connect ended or the channel closed
            s->connectEnded = true;
            Engine::Log::Info("TcpChannel ConnectTimeoutThread: timeout");
            Post(*queue, SocketCommand::Type::CONNECT_TIMEOUT, s->id);
        }));
        s->socket.async_connect(endpoint, ([s, queue](const std::error_code& error) {
            if (s->connectEnded) return;
            s->connectEnded = true;
            s->connectTimer.cancel();
            if (!error) Post(*queue, SocketCommand::Type::ON_CONNECT_FINISH, s->id);
            else if (!ClosedMeanwhile(error)) Post(*queue, SocketCommand::Type::ON_CONNECT_FAILED, s->id, error);
        }));
    }));
    _socket = std::move(s);
    _streamCoDec = std::make_unique<TcpStreamCoDec>();
    _sendQueue.emplace();
    _state = ConnectionState::CONNECTING;
}

void TcpChannel::Send(int32_t UserID, int32_t MsgID, int32_t RoomID, int32_t RequestID, const std::string& SessionID,
                      uint8_t flag, int32_t sequence, int32_t apkVersion, int32_t resVersion, int32_t dataVersion,
                      std::string_view _data) {
    if (SessionID.size() > 255)
        throw Engine::ArgumentError("SessionID is " + std::to_string(SessionID.size()) + " bytes, at most 255 fit");
    FrameHeader header;
    header.userID = UserID;
    header.msgID = MsgID;
    header.roomID = RoomID;
    header.requestID = RequestID;
    header.sequence = sequence;
    header.flag = flag;
    header.apkVersion = apkVersion;
    header.resVersion = resVersion;
    header.dataVersion = dataVersion;
    ByteChunk frame = TcpStreamCoDec::Encode(header, SessionID, _data);
    if (_sendQueue) _sendQueue->push_back(std::move(frame));
    else frame.Dispose();
}

bool TcpChannel::Receive(int32_t& userID, int32_t& msgID, int32_t& roomID, int32_t& requestID, int32_t& sequence,
                         int32_t& flag, int32_t& apkVersion, int32_t& resVersion, int32_t& dataVersion,
                         std::string& sessionID, int32_t& length) {
    userID = msgID = roomID = requestID = sequence = flag = apkVersion = resVersion = dataVersion = length = 0;
    sessionID.clear();
    ByteChunk body;
    if (!_streamCoDec || !_streamCoDec->GetReceivedObject(body)) return false;
    // The codec has checked that the header and the session id lie within the body.
    const uint8_t* b = body.data();
    const FrameHeader h = FrameHeader::Read(b);
    userID = h.userID;
    msgID = h.msgID;
    roomID = h.roomID;
    requestID = h.requestID;
    sequence = h.sequence;
    flag = h.flag;
    apkVersion = h.apkVersion;
    resVersion = h.resVersion;
    dataVersion = h.dataVersion;
    const int32_t n = h.sessionIdLength;
    sessionID.assign(reinterpret_cast<const char*>(b + FrameHeader::Size), static_cast<size_t>(n));
    int32_t payloadLength = body.length() - FrameHeader::Size - n;
    if (static_cast<size_t>(payloadLength) > _recvMsgContent.size()) {
        size_t grown = std::max<size_t>(static_cast<size_t>(payloadLength), 2 * _recvMsgContent.size());
        grown = (grown + 1023) / 1024 * 1024;
        _recvMsgContent.assign(grown, 0);
    }
    std::memcpy(_recvMsgContent.data(), b + FrameHeader::Size + n, static_cast<size_t>(payloadLength));
    body.Dispose();
    length = payloadLength;
    return true;
}

void TcpChannel::Tick(float /*deltaTime*/) {
    if (_sendWaiting) PollSend();
    if (_receiveWaiting) PollReceive();
    // Until empty, with what is posted meanwhile.
    while (auto cmd = _socketCommandQueue->Dequeue()) Handle(*cmd);

    if (_state == ConnectionState::CONNECTED) {
        if (_currentDataPackage.empty() && !_sendQueue->empty()) {
            _currentDataPackage = _sendQueue->take_front();
            _currentSendPos = 0;
            _currentSendSocket = _socket->id;
        }
        if (!_sendingOp && !_currentDataPackage.empty()) BeginSend();
        if (!_receivingOp) BeginReceive();
    }

    int32_t userID, msgID, roomID, requestID, sequence, flag, apkVersion, resVersion, dataVersion, length;
    while (Receive(userID, msgID, roomID, requestID, sequence, flag, apkVersion, resVersion, dataVersion,
                   _recvSessionID, length)) {
        if (OnRevData)
            OnRevData(userID, msgID, roomID, requestID, sequence, flag, apkVersion, resVersion, dataVersion,
                      _recvSessionID,
                      std::string_view(reinterpret_cast<const char*>(_recvMsgContent.data()), static_cast<size_t>(length)));
    }
}

void TcpChannel::Handle(SocketCommand& cmd) {
    using T = SocketCommand::Type;
    if (cmd.DataType == T::SEND_DATA) {
        HandleSent(cmd);
        return;
    }
    // A result of an earlier connection is dropped; a received chunk goes back with cmd.
    if (!_socket || cmd.Socket != _socket->id) return;
    switch (cmd.DataType) {
        case T::RECEIVE_DATA:
            HandleReceived(cmd);
            break;
        case T::SEND_EXCEPTION:
            CloseAndTellDisconnect("Tcp Send Error: " + ErrorName(cmd.Exception));
            break;
        case T::RECEIVE_EXCEPTION:
            CloseAndTellDisconnect("Tcp Receive Error: " + ErrorName(cmd.Exception));
            break;
        case T::ON_CONNECT_FINISH:
            if (_state == ConnectionState::CONNECTING) TakeConnection();
            break;
        case T::ON_CONNECT_FAILED:
            CloseAndTellConnectFailed(FullText(cmd.Exception));
            break;
        case T::ON_SERVER_ACTIVE_CLOSE:
            CloseAndTellDisconnect("Server Active Close Connection");
            break;
        case T::CONNECT_TIMEOUT:
            if (_state == ConnectionState::CONNECTING) Close();
            break;
        default:
            break;
    }
}

void TcpChannel::HandleSent(const SocketCommand& cmd) {
    // Counted for the connection the frame went out on, even when it has closed since, so a frame
    // whose send completed just before a close is not sent again.
    if (!_currentDataPackage.empty() && cmd.Socket == _currentSendSocket) {
        _currentSendPos += cmd.SendBytesNum;
        if (_currentSendPos >= _currentDataPackage.length()) {
            _currentDataPackage.Dispose();
            _currentSendPos = 0;
        }
    }
    if (_socket && cmd.Socket == _socket->id) _sendingOp = false;
}

void TcpChannel::HandleReceived(SocketCommand& cmd) {
    const bool ok = _streamCoDec->Decode(cmd.Data);
    cmd.Data.Dispose();
    _receivingOp = false;
    if (!ok) CloseAndTellDisconnect("Tcp Receive Error: invalid frame length");
}

void TcpChannel::TakeConnection() {
    // The connect's completion has run; nothing else of the socket layer waits on it.
    std::error_code ec;
    _socket->fd = _socket->socket.release(ec);
    if (ec) {
        CloseAndTellConnectFailed(FullText(ec));
        return;
    }
    Engine::Log::Info("socket connect finsh");
    _state = ConnectionState::CONNECTED;
    if (OnConnectFinish) OnConnectFinish(true);
}

void TcpChannel::CloseAndTellDisconnect(const std::string& why) {
    Engine::Log::Info(why);
    Close();
    if (OnDisconnect) OnDisconnect();
}

void TcpChannel::CloseAndTellConnectFailed(const std::string& error) {
    Engine::Log::Info("Tcp Connect Failed " + error);
    Close();
    if (OnConnectFinish) OnConnectFinish(false);
}

// Sends and receives run on the main thread, on the released descriptor, without blocking. An
// operation that cannot go on yet stays pending and is tried again at the start of each Tick; what
// it gets is posted there and handled in that Tick, as a completion on a socket thread would have
// been, so the Ticks that see each result are the same. A reply is taken the moment a Tick finds
// it, with no thread to wake and hand it back (on a loaded machine that hand-back cost more than
// the round trip).
namespace {

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// The error of the last system call, in the socket layer's own category, as its operations report it.
std::error_code LastSocketError() { return {errno, asio::error::get_system_category()}; }

}  // namespace

void TcpChannel::BeginSend() {
    // A frame cut short by an earlier connection goes out whole on this one: the server never saw
    // its first part on this stream.
    if (_currentSendSocket != _socket->id) {
        _currentSendPos = 0;
        _currentSendSocket = _socket->id;
    }
    _sendingOp = true;
    _sendWaiting = true;
    PollSend();
}

// The pending send, tried once more: the rest of the frame, or as much of it as the socket takes.
void TcpChannel::PollSend() {
    const SocketState& s = *_socket;
    const ssize_t sent = ::send(s.fd, _currentDataPackage.data() + _currentSendPos,
                                static_cast<size_t>(_currentDataPackage.length() - _currentSendPos),
                                MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && WouldBlock(errno)) return;
    _sendWaiting = false;
    if (sent >= 0) Post(*_socketCommandQueue, SocketCommand::Type::SEND_DATA, s.id, {}, static_cast<int32_t>(sent));
    else Post(*_socketCommandQueue, SocketCommand::Type::SEND_EXCEPTION, s.id, LastSocketError());
}

void TcpChannel::BeginReceive() {
    _receivingOp = true;
    _receiveWaiting = true;
    PollReceive();
}

// The pending receive, tried once more, into the whole receive buffer.
void TcpChannel::PollReceive() {
    SocketState& s = *_socket;
    const ssize_t got = ::recv(s.fd, s.recvBuffThread, sizeof s.recvBuffThread, MSG_DONTWAIT);
    if (got < 0 && WouldBlock(errno)) return;
    _receiveWaiting = false;
    SocketCommand cmd;
    cmd.Socket = s.id;
    if (got > 0) {
        cmd.DataType = SocketCommand::Type::RECEIVE_DATA;
        cmd.Data = BytesAllocator::Get(static_cast<int32_t>(got));
        std::memcpy(cmd.Data.data(), s.recvBuffThread, static_cast<size_t>(got));
    } else if (got == 0) {
        cmd.DataType = SocketCommand::Type::ON_SERVER_ACTIVE_CLOSE;
    } else {
        cmd.DataType = SocketCommand::Type::RECEIVE_EXCEPTION;
        cmd.Exception = LastSocketError();
    }
    _socketCommandQueue->Enqueue(std::move(cmd));
}

void TcpChannel::Close() {
    if (_state == ConnectionState::STOPPED) return;
    _state = ConnectionState::STOPPED;
    _streamCoDec.reset();
    _sendQueue.reset();
    _sendingOp = false;
    _sendWaiting = false;
    _receivingOp = false;
    _receiveWaiting = false;

    Engine::Log::Info("Socket Shutdown");
    std::shared_ptr<SocketState> s = std::move(_socket);
    if (s->fd >= 0) {  // connected: the descriptor is the main thread's alone
        const bool shutDown = ::shutdown(s->fd, SHUT_RDWR) == 0;
        ::close(s->fd);
        s->fd = -1;
        if (shutDown) Engine::Log::Info("Socket Shutdown end");
        return;
    }
    // Still connecting: the shutdown is one system call on the socket's descriptor, which never
    // changes while the socket is open, so it runs here; the socket object itself is touched only on
    // the socket thread, where closing it cancels the connect and its timer. The main thread does
    // not wait for that: what the old attempt still posts carries its id and Tick drops it.
    const bool shutDown = ::shutdown(s->socket.native_handle(), SHUT_RDWR) == 0;
    asio::post(SocketService::Get().io(), [s] {
        s->connectTimer.cancel();
        std::error_code ignored;
        s->socket.close(ignored);
    });
    if (shutDown) Engine::Log::Info("Socket Shutdown end");
}

// Script callbacks: each keeps its function reference, so the scripts can read back what they set.
// A script error inside one is logged and the channel goes on with the next command.
namespace {

// Runs one script callback; its error is logged under the callback's name.
template <class Fn>
void CallScript(const char* callback, Fn&& fn) {
    Engine::Guard(fn, [callback](std::string_view what) {
        Engine::Log::Error(std::string("TcpChannel ") + callback + " error: " + std::string(what));
    });
}

struct ScriptConnectFinish {
    Lua::Function fn;
    void operator()(bool ok) const {
        if (!fn) return;
        CallScript("OnConnectFinish", [&] { fn.Call(ok); });
    }
};

struct ScriptNotify {
    Lua::Function fn;
    const char* name;
    void operator()() const {
        if (!fn) return;
        CallScript(name, [&] { fn.Call(); });
    }
};

struct ScriptRevData {
    Lua::Function fn;
    void operator()(int32_t userID, int32_t msgID, int32_t roomeID, int32_t requestID, int32_t sequence, int32_t flag,
                    int32_t apkVersion, int32_t resVersion, int32_t dataVersion, const std::string& sessionID,
                    std::string_view data) const {
        if (!fn) return;
        CallScript("OnRevData", [&] {
            fn.Call(userID, msgID, roomeID, requestID, sequence, flag, apkVersion, resVersion, dataVersion,
                    std::string_view(sessionID), data);
        });
    }
};

template <class Hook, class F>
Lua::Function ScriptFunctionOf(const std::function<F>& hook) {
    const Hook* h = hook.template target<Hook>();
    return h ? h->fn : Lua::Function();
}

Lua::Registration reg([] {
    using Network::TcpChannel;
    Lua::Class<TcpChannel>("Network.TcpChannel")
        .Constructor<>()
        .Constructor<std::string, int32_t, std::string>()
        .Method("Connect", [](TcpChannel& c) { c.Connect(); })
        .Method("Connect", [](TcpChannel& c, const std::string& host, int32_t port) { c.Connect(host, port); })
        .Method("Send",
                [](TcpChannel& c, int32_t UserID, int32_t MsgID, int32_t RoomID, int32_t RequestID,
                   const std::string& SessionID, int32_t flag, int32_t sequence, int32_t apkVersion,
                   int32_t resVersion, int32_t dataVersion, std::optional<std::string_view> _data) {
                    if (flag < 0 || flag > 255) throw Engine::ArgumentError("flag must be a byte, got " + std::to_string(flag));
                    c.Send(UserID, MsgID, RoomID, RequestID, SessionID, static_cast<uint8_t>(flag), sequence,
                           apkVersion, resVersion, dataVersion, _data.value_or(std::string_view()));
                })
        .Method("Receive",
                [](TcpChannel& c, Lua::Out<int32_t>& userID, Lua::Out<int32_t>& msgID, Lua::Out<int32_t>& roomID,
                   Lua::Out<int32_t>& requestID, Lua::Out<int32_t>& sequence, Lua::Out<int32_t>& flag,
                   Lua::Out<int32_t>& apkVersion, Lua::Out<int32_t>& resVersion, Lua::Out<int32_t>& dataVersion,
                   Lua::Out<std::string>& sessionID, Lua::Out<int32_t>& length) {
                    return c.Receive(*userID, *msgID, *roomID, *requestID, *sequence, *flag, *apkVersion,
                                     *resVersion, *dataVersion, *sessionID, *length);
                })
        .Method("Tick", &TcpChannel::Tick)
        .Method("Close", &TcpChannel::Close)
        .Property("IsConnected", [](TcpChannel& c) { return c.IsConnected(); })
        .Property("host", &TcpChannel::host)
        .Property("port", &TcpChannel::port)
        .Property("tag", &TcpChannel::tag)
        .Property(
            "OnConnectFinish", [](TcpChannel& c) { return ScriptFunctionOf<ScriptConnectFinish>(c.OnConnectFinish); },
            [](TcpChannel& c, Lua::Function f) {
                c.OnConnectFinish = f ? std::function<void(bool)>(ScriptConnectFinish{f}) : nullptr;
            })
        .Property(
            "OnDisconnect", [](TcpChannel& c) { return ScriptFunctionOf<ScriptNotify>(c.OnDisconnect); },
            [](TcpChannel& c, Lua::Function f) {
                c.OnDisconnect = f ? std::function<void()>(ScriptNotify{f, "OnDisconnect"}) : nullptr;
            })
        .Property(
            "OnChannelError", [](TcpChannel& c) { return ScriptFunctionOf<ScriptNotify>(c.OnChannelError); },
            [](TcpChannel& c, Lua::Function f) {
                c.OnChannelError = f ? std::function<void()>(ScriptNotify{f, "OnChannelError"}) : nullptr;
            })
        .Property(
            "OnRevData", [](TcpChannel& c) { return ScriptFunctionOf<ScriptRevData>(c.OnRevData); },
            [](TcpChannel& c, Lua::Function f) {
                c.OnRevData = f ? TcpChannel::OnRevDataDelegate(ScriptRevData{f}) : nullptr;
            });
});

}  // namespace


}  // namespace Network
