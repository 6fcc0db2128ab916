// Typing a programmable key's text into the window that has the keyboard
// focus: into our own focused widget directly, into another program's
// window through XTest on X11. Where neither is possible (Wayland, no
// focused window) nothing is typed and the trace says why.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/input/xtest_typist.h"

namespace varkel {

// The characters of a UTF-16 text: a surrogate pair is the one character it
// encodes; a lone surrogate is dropped.
std::u32string CharactersOf(std::u16string_view text);

class TextTyper : public QObject {
    Q_OBJECT
public:
    using Trace = std::function<void(const QString& line)>;

    // `x11` types into other programs (null: only into our own widgets);
    // `noX11Reason` says in the trace why other programs get nothing.
    TextTyper(std::unique_ptr<platform::XTestTypist> x11, QString noX11Reason, Trace trace,
              QObject* parent = nullptr);
    ~TextTyper() override;

    // The typist for this session: XTest when the program runs on X11.
    static std::unique_ptr<TextTyper> forSession(Trace trace, QObject* parent = nullptr);

    void typeText(std::u16string_view text);

    // How long the spare keycodes stay bound after the last character, so
    // that a text typed soon after finds its characters still in place. The
    // layout is never put back before the spare keycodes have rested.
    std::chrono::milliseconds restorePause{200};

    bool busy() const { return !pending_.empty(); }
    platform::XTestTypist* x11() const { return x11_.get(); }

Q_SIGNALS:
    // Every character of the texts asked for so far has been sent.
    void typingFinished();

private:
    void typeIntoOtherProgram();

    std::unique_ptr<platform::XTestTypist> x11_;
    QString noX11Reason_;
    Trace trace_;
    std::deque<std::u32string> pending_;
    QTimer continueTimer_;
    QTimer restoreTimer_;
};

}  // namespace varkel
