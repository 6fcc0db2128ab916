/* A preload library for the tests: /dev/hidrawN nodes answered by the
 * keyboard fixture (keyboard_fixture.h) instead of the kernel.
 *
 * With VARKEL_HIDRAW_NODES=<folder> set, opening /dev/hidrawN connects to the
 * fixture's socket <folder>/hidrawN, when it exists; every other path goes on
 * to the next library (umockdev's preload, then the C library).
 *
 * One open node is two sockets: a control connection that carries open,
 * write and ioctl as requests with their answers, and a data socket (handed
 * over by the fixture on open) that carries the input reports. The caller
 * gets the data socket as its descriptor, so poll() on it is the kernel's
 * own and wakes exactly when a report is queued, as on a real node.
 *
 * Wire (SOCK_SEQPACKET, host byte order):
 *   open    -> 'O' i32 flags            <- i32 error [+ the data socket]
 *   write   -> 'W' i64 sent, bytes      <- i32 result, i32 error
 *   ioctl   -> 'I' u32 request, bytes   <- i32 result, i32 error, bytes
 *   reports <- on the data socket: u8 kind (0 report, 1 error), bytes
 * A data socket that the fixture has shut down reads as the kernel reads a
 * removed node: -1 with EIO. `sent` is CLOCK_MONOTONIC in nanoseconds at the
 * write() call: the report sets off then, as the kernel submits it from the
 * caller's thread, and the fixture's modelled latency counts from it, not
 * from when the fixture's thread got round to it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#define MAX_FDS 4096
#define MAX_MESSAGE 16384

static int control_of[MAX_FDS]; /* data fd -> control socket + 1; 0: not ours */

/* The next definition of `name` (umockdev's preload or the C library),
 * looked up once. */
#define NEXT(name)                                                                 \
    ({                                                                             \
        static __typeof__(&name) next_;                                            \
        if (!next_) next_ = (__typeof__(&name))dlsym(RTLD_NEXT, #name);            \
        next_;                                                                     \
    })

static int control_socket(int fd) {
    if (fd < 0 || fd >= MAX_FDS) return -1;
    return __atomic_load_n(&control_of[fd], __ATOMIC_ACQUIRE) - 1;
}

/* The fixture's socket for `path`, or 0 when the path is not one of its nodes. */
static int node_socket_path(const char* path, struct sockaddr_un* address) {
    const char* folder = getenv("VARKEL_HIDRAW_NODES");
    if (!folder || !path || strncmp(path, "/dev/hidraw", 11) != 0) return 0;
    memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    const int n = snprintf(address->sun_path, sizeof address->sun_path, "%s/%s", folder, path + 5);
    if (n <= 0 || (size_t)n >= sizeof address->sun_path) return 0;
    return access(address->sun_path, F_OK) == 0;
}

static ssize_t send_all(int control, const void* header, size_t headerSize, const void* body, size_t bodySize) {
    struct iovec parts[2] = {{(void*)header, headerSize}, {(void*)body, bodySize}};
    struct msghdr message = {.msg_iov = parts, .msg_iovlen = body ? 2 : 1};
    ssize_t n;
    do n = sendmsg(control, &message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
}

static ssize_t receive(int control, void* buffer, size_t size, int* passedFd) {
    char space[CMSG_SPACE(sizeof(int))];
    struct iovec part = {buffer, size};
    struct msghdr message = {.msg_iov = &part, .msg_iovlen = 1, .msg_control = space, .msg_controllen = sizeof space};
    ssize_t n;
    do n = recvmsg(control, &message, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    if (passedFd) {
        *passedFd = -1;
        for (struct cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) memcpy(passedFd, CMSG_DATA(c), sizeof(int));
    }
    return n;
}

static int open_node(const struct sockaddr_un* address, int flags) {
    const int control = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (control < 0) return -1;
    if (connect(control, (const struct sockaddr*)address, sizeof *address) < 0) {
        NEXT(close)(control);
        errno = ENOENT;
        return -1;
    }
    const char tag = 'O';
    int32_t answer = ENODEV;
    int data = -1;
    if (send_all(control, &tag, 1, &flags, sizeof flags) < 0 ||
        receive(control, &answer, sizeof answer, &data) != sizeof answer || answer != 0 || data < 0 ||
        data >= MAX_FDS) {
        if (data >= 0) NEXT(close)(data);
        NEXT(close)(control);
        errno = answer ? answer : ENODEV;
        return -1;
    }
    if (flags & O_NONBLOCK) fcntl(data, F_SETFL, fcntl(data, F_GETFL) | O_NONBLOCK);
    if (!(flags & O_CLOEXEC)) fcntl(data, F_SETFD, 0);
    __atomic_store_n(&control_of[data], control + 1, __ATOMIC_RELEASE);
    return data;
}

/* ---- open and its variants */

/* The mode argument, present only when the flags create a file. */
#define MODE_ARGUMENT(flags, mode)                                        \
    mode_t mode = 0;                                                      \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                \
        va_list args;                                                     \
        va_start(args, flags);                                            \
        mode = va_arg(args, mode_t);                                      \
        va_end(args);                                                     \
    }

static int open_or_next(const char* path, int flags, mode_t mode, int (*next)(const char*, int, ...)) {
    struct sockaddr_un address;
    if (node_socket_path(path, &address)) return open_node(&address, flags);
    return next(path, flags, mode);
}

static int openat_or_next(int dirfd, const char* path, int flags, mode_t mode, int (*next)(int, const char*, int, ...)) {
    struct sockaddr_un address;
    if (node_socket_path(path, &address)) return open_node(&address, flags);
    return next(dirfd, path, flags, mode);
}

int open(const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    return open_or_next(path, flags, mode, NEXT(open));
}

int open64(const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    return open_or_next(path, flags, mode, NEXT(open64));
}

int __open_2(const char* path, int flags) { return open_or_next(path, flags, 0, NEXT(open)); }
int __open64_2(const char* path, int flags) { return open_or_next(path, flags, 0, NEXT(open64)); }

int openat(int dirfd, const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    return openat_or_next(dirfd, path, flags, mode, NEXT(openat));
}

int openat64(int dirfd, const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, mode)
    return openat_or_next(dirfd, path, flags, mode, NEXT(openat64));
}

/* ---- the node's operations */

int close(int fd) {
    const int control = control_socket(fd);
    if (control >= 0) {
        __atomic_store_n(&control_of[fd], 0, __ATOMIC_RELEASE);
        NEXT(close)(control);
    }
    return NEXT(close)(fd);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    const int control = control_socket(fd);
    if (control < 0) return NEXT(write)(fd, buffer, count);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t sent = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
    char header[1 + sizeof sent] = {'W'};
    memcpy(header + 1, &sent, sizeof sent);
    int32_t answer[2] = {-1, ENODEV};
    if (count > MAX_MESSAGE || send_all(control, header, sizeof header, buffer, count) < 0 ||
        receive(control, answer, sizeof answer, NULL) != sizeof answer) {
        errno = count > MAX_MESSAGE ? EINVAL : ENODEV;
        return -1;
    }
    if (answer[0] < 0) errno = answer[1];
    return answer[0];
}

ssize_t read(int fd, void* buffer, size_t count) {
    if (control_socket(fd) < 0) return NEXT(read)(fd, buffer, count);
    uint8_t kind = 0;
    int32_t error = 0;
    struct iovec parts[2] = {{&kind, 1}, {buffer, count}};
    struct msghdr message = {.msg_iov = parts, .msg_iovlen = 2};
    ssize_t n;
    do n = recvmsg(fd, &message, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) return -1;  /* EAGAIN on an empty non-blocking node */
    if (n == 0) {          /* shut down by the fixture: the node was removed */
        errno = EIO;
        return -1;
    }
    if (kind == 1) {
        memcpy(&error, buffer, count < sizeof error ? count : sizeof error);
        errno = error;
        return -1;
    }
    /* A report longer than the buffer is cut to it, as hidraw does. */
    const ssize_t length = n - 1;
    return length < (ssize_t)count ? length : (ssize_t)count;
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size) {
    (void)size;
    return read(fd, buffer, count);
}

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    const int control = control_socket(fd);
    if (control < 0) return NEXT(ioctl)(fd, request, argument);

    const size_t size = _IOC_SIZE(request);
    const int direction = _IOC_DIR(request);
    static __thread uint8_t message[MAX_MESSAGE + 16];
    if (size > MAX_MESSAGE) {
        errno = EINVAL;
        return -1;
    }
    message[0] = 'I';
    const uint32_t code = (uint32_t)request;
    memcpy(message + 1, &code, sizeof code);
    size_t length = 1 + sizeof code;
    if ((direction & _IOC_WRITE) && size) {
        memcpy(message + length, argument, size);
        length += size;
    }
    if (send_all(control, message, length, NULL, 0) < 0) {
        errno = ENODEV;
        return -1;
    }
    const ssize_t n = receive(control, message, sizeof message, NULL);
    if (n < 8) {
        errno = ENODEV;
        return -1;
    }
    int32_t result, error;
    memcpy(&result, message, 4);
    memcpy(&error, message + 4, 4);
    if ((direction & _IOC_READ) && n > 8) memcpy(argument, message + 8, (size_t)n - 8 < size ? (size_t)n - 8 : size);
    if (result < 0) errno = error;
    return result;
}
