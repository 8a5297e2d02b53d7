#pragma once
// Keeps a whole test process on this machine, whatever addresses the code under test is handed:
// connections and datagrams go only to loopback (or to local sockets), and host names other than
// "localhost" do not resolve, so no name query leaves either. For sweeps that pass arbitrary text
// and numbers as hosts. Defines the C library's entry points: include it in ONE source of an
// executable.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace TestSupport::LoopbackOnly {

inline bool Local(const sockaddr* to) {
    if (!to) return true;  // a connected socket's own peer, already checked
    if (to->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(to)->sin_addr.s_addr) >> 24) == 127;
    if (to->sa_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6*>(to)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a)) return true;
        return IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127;
    }
    return true;  // local and netlink sockets
}

inline bool NumericOrLocalName(const char* node) {
    if (!node || std::strcmp(node, "localhost") == 0) return true;
    unsigned char buf[sizeof(in6_addr)];
    return inet_pton(AF_INET, node, buf) == 1 || inet_pton(AF_INET6, node, buf) == 1;
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace TestSupport::LoopbackOnly

extern "C" int connect(int fd, const sockaddr* to, socklen_t len) {
    using F = int (*)(int, const sockaddr*, socklen_t);
    static const F next = TestSupport::LoopbackOnly::Next<F>("connect");
    if (!TestSupport::LoopbackOnly::Local(to)) {
        errno = ENETUNREACH;
        return -1;
    }
    return next(fd, to, len);
}

extern "C" ssize_t sendto(int fd, const void* data, size_t size, int flags, const sockaddr* to, socklen_t len) {
    using F = ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t);
    static const F next = TestSupport::LoopbackOnly::Next<F>("sendto");
    if (!TestSupport::LoopbackOnly::Local(to)) {
        errno = ENETUNREACH;
        return -1;
    }
    return next(fd, data, size, flags, to, len);
}

// Numbers (a numeric host needs no query; its connection is judged above) and "localhost" only.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    using F = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const F next = TestSupport::LoopbackOnly::Next<F>("getaddrinfo");
    if (!TestSupport::LoopbackOnly::NumericOrLocalName(node)) return EAI_NONAME;
    return next(node, service, hints, res);
}
