/*
 * Splits a UTF-16 text into whole characters and sends them either to our own focused widget, at
 * once and as key events, or to another program through the typist. Texts for another program wait
 * in a queue, whose front one is typed until it is done or the typist's spare keycodes need a
 * rest. Two single-shot timers share the work: one resumes typing after such a rest, the other
 * puts the key mapping back after the queue has run empty. Typing stops the second timer before it
 * goes on, so the mapping is not put back in the middle of a text.
 */
#include "keys/text_typing.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

#include "platform/input/virtual_keyboard_typist.h"

namespace varkel {

namespace {

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Our own window has the focus: each character goes to the focused widget
// as a key event carrying its text.
bool typeIntoOwnWidget(const std::u32string& characters) {
    // Without an active window of ours, or a focused widget, the false result sends typeText on to
    // the typist.
    QWidget* target = QApplication::activeWindow() ? QApplication::focusWidget() : nullptr;
    if (!target) return false;
    for (char32_t c : characters) {
        // A character above U+FFFF becomes two UTF-16 units here, yet both travel in one event, so
        // the widget does not get half a pair.
        const QString text = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    }
    return true;
}

}  // namespace

std::u32string CharactersOf(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of i then passes over the low half.
            out.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (!isHigh(u) && !isLow(u)) {
            out.push_back(u);
        }
    }
    return out;
}

TextTyper::TextTyper(std::unique_ptr<platform::Typist> typist, QString noTypistReason, Trace trace, QObject* parent)
    : QObject(parent), typist_(std::move(typist)), noTypistReason_(std::move(noTypistReason)), trace_(std::move(trace)) {
    continueTimer_.setSingleShot(true);
    continueTimer_.setTimerType(Qt::PreciseTimer);
    restoreTimer_.setSingleShot(true);
    connect(&continueTimer_, &QTimer::timeout, this, &TextTyper::typeIntoOtherProgram);
    connect(&restoreTimer_, &QTimer::timeout, this, [this] {
        if (!typist_) return;
        // A key typed just before may not have been read yet by its program.
        if (const auto left = typist_->untilAllSparesRested(); left.count() > 0) {
            restoreTimer_.start(left);
            return;
        }
        typist_->restoreMapping();
    });
}

TextTyper::~TextTyper() = default;

std::unique_ptr<TextTyper> TextTyper::forSession(platform::DisplaySession session, Trace trace,
                                                 platform::PortalTypist::Memory portalMemory, QObject* parent) {
    std::unique_ptr<platform::Typist> typist;
    QString reason;
    if (session == platform::DisplaySession::X11) {
        typist = platform::XTestTypist::open();
        if (!typist) reason = QStringLiteral("the X display has no XTest extension");
    } else if (session == platform::DisplaySession::Wayland) {
        // Both reasons are kept apart, because the portal is tried only after the virtual keyboard
        // has failed and the trace then names the two together.
        std::string noVirtualKeyboard;
        std::string noPortal;
        typist = platform::VirtualKeyboardTypist::open(noVirtualKeyboard);
        if (!typist)
            typist = platform::PortalTypist::open(
                QDBusConnection::sessionBus(), std::move(portalMemory),
                [trace](const std::string& line) {
                    // The lambda holds its own copy of trace, so it still works after the original
                    // is moved into the typer below.
                    if (trace) trace(QString::fromStdString(line));
                },
                noPortal);
        if (!typist)
            reason = QStringLiteral("no way to type into other programs: %1; %2")
                         .arg(QString::fromStdString(noVirtualKeyboard), QString::fromStdString(noPortal));
    } else {
        reason = QStringLiteral("the program runs on neither X11 nor Wayland (platform %1)")
                     .arg(QGuiApplication::platformName());
    }
    return std::make_unique<TextTyper>(std::move(typist), reason, std::move(trace), parent);
}

void TextTyper::typeText(std::u16string_view text) {
    std::u32string characters = CharactersOf(text);
    if (characters.empty()) return;
    if (typeIntoOwnWidget(characters)) {
        Q_EMIT typingFinished();
        return;
    }
    if (!typist_) {
        if (trace_) trace_(QStringLiteral("text key: nothing typed: ") + noTypistReason_);
        return;
    }
    // Focus is checked only for the first text in the queue; one that arrives while others wait
    // just joins them.
    if (pending_.empty() && !typist_->hasFocusedWindow()) {
        if (trace_) trace_(QStringLiteral("text key: nothing typed: no window has the keyboard focus"));
        return;
    }
    pending_.push_back(std::move(characters));
    // Already typing: this text follows the one in progress.
    if (pending_.size() == 1 && !continueTimer_.isActive()) typeIntoOtherProgram();
}

void TextTyper::typeIntoOtherProgram() {
    restoreTimer_.stop();
    while (!pending_.empty()) {
        std::u32string& text = pending_.front();
        const std::size_t typed = typist_->typeSome(text);
        // Nothing went out, but a spare keycode is still resting: the whole text stays at the
        // front and is tried again afterwards.
        if (typed == 0 && typist_->untilSpareRested().count() > 0) {
            continueTimer_.start(typist_->untilSpareRested());
            return;
        }
        // Nothing typed and nothing to wait for counts as a failure: this text is dropped so that
        // it does not block those behind it.
        if (typed == 0) {
            if (trace_) trace_(QStringLiteral("text key: nothing typed: ") + QString::fromStdString(typist_->failure()));
            pending_.pop_front();
            continue;
        }
        if (typed < text.size()) {
            // With 5 of 8 characters typed, the last 3 stay at the front for the next round.
            text.erase(0, typed);
            // The rest needs a spare keycode that has not rested yet.
            continueTimer_.start(std::max(std::chrono::milliseconds(1), typist_->untilSpareRested()));
            return;
        }
        pending_.pop_front();
    }
    // The longer wait wins: with a pause of 200 ms and spares that need 350 ms, the mapping stays
    // for 350 ms.
    restoreTimer_.start(std::max(restorePause, typist_->untilAllSparesRested()));
    Q_EMIT typingFinished();
}

}  // namespace varkel
