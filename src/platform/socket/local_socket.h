// Unix stream sockets watched by the Qt event loop: the instance channel and
// the host side of virtual HID devices. Only what those need, on Qt Core and
// the system's socket calls: linking Qt's network module for them would
// cost every start the loading of that module and the libraries it brings
// (about 4 ms, measured), before the program runs a line.
//
// A local connection is made or refused at once, so connecting is a plain
// call. Reading is buffered: readyRead() says bytes came, and bytes that
// came before the peer closed stay readable after disconnected().
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>

class QSocketNotifier;

namespace varkel::platform {

class LocalSocket : public QObject {
    Q_OBJECT
public:
    explicit LocalSocket(QObject* parent = nullptr);
    ~LocalSocket() override;

    // Connects to the listening socket file `path`. While the listener's
    // queue is full, tries again until `timeout` has passed. False when no
    // connection was made; error() then says why (ECONNREFUSED: nobody
    // listens there, ENOENT: no such file, EAGAIN: the queue stayed full).
    bool connectTo(const QString& path, std::chrono::milliseconds timeout = {});
    bool isConnected() const { return fd_ >= 0; }
    // The errno of the last failure, 0 when none.
    int error() const { return error_; }
    // The connected socket, -1 when none.
    int descriptor() const { return fd_; }

    qint64 bytesAvailable() const { return buffer_.size(); }
    QByteArray read(qint64 maxSize);
    QByteArray readAll();
    // Sends all of `data`, waiting up to `timeout` while the peer's queue is
    // full. False when the connection is gone or stayed full.
    bool write(QByteArrayView data, std::chrono::milliseconds timeout = std::chrono::seconds(1));
    // Waits up to `timeout` for bytes and reads them into the buffer (without
    // emitting readyRead). False when none came; when the connection ended
    // meanwhile, disconnected() has been emitted.
    bool waitForReadyRead(std::chrono::milliseconds timeout);
    // Closes the connection at once, emitting disconnected() when there was
    // one. Bytes already read stay readable.
    void abort();

Q_SIGNALS:
    void readyRead();
    // The peer closed the connection, it failed, or abort() ended it.
    void disconnected();

private:
    friend class LocalServer;
    // Takes a connected socket (from accept).
    void adopt(int fd);
    // Reads whatever the socket holds; false when the connection ended.
    bool readFromSocket();
    void onReadable();
    // Closes the socket and says so once.
    void closeAndSignal();
    void closeDescriptor();

    int fd_ = -1;
    int error_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray buffer_;
};

class LocalServer : public QObject {
    Q_OBJECT
public:
    explicit LocalServer(QObject* parent = nullptr);
    // Stops listening; see close().
    ~LocalServer() override;

    // Listens on a new socket file `path`, which only the own user may open
    // (mode 0600). False when the file exists or cannot be made.
    bool listen(const QString& path);
    bool isListening() const { return fd_ >= 0; }
    // The next connection taken, or null. It is a child of the server.
    LocalSocket* nextPendingConnection();
    // Stops listening and removes the socket file; connections taken stay.
    void close();

Q_SIGNALS:
    void newConnection();

private:
    void onAcceptable();

    int fd_ = -1;
    QString path_;
    QSocketNotifier* notifier_ = nullptr;
    std::deque<LocalSocket*> pending_;
};

}  // namespace varkel::platform
