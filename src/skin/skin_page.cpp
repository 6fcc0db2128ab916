// Page creation, display and the control operations of a skin page.
#include "skin/skin_page.h"

#include "skin/image_file.h"
#include "skin/skin_accessible.h"
#include "skin/mask_region.h"
#include "skin/skin_description.h"
#include "skin/skin_kinds.h"
#include "skin/skin_picture.h"
#include "skin/skin_pixels.h"
#include "skin/window_fit.h"
#include "skin/window_placement.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QWindow>

#include <utility>

namespace varkel {
namespace {

std::filesystem::path ToPath(const QString& s) { return std::filesystem::path(s.toStdString()); }

// Whether the skin gives each of the page's look pictures drawn for twice
// the resolution. The mask need not be given so: see MaskDecoder.
bool HasDoubleSizePictures(const std::filesystem::path& folder, const SkinDescription& description) {
    std::error_code ec;
    for (const std::string* file : {&description.normal, &description.over, &description.down, &description.disable}) {
        if (file->empty()) continue;
        const std::filesystem::path path = SkinFilePath(folder, *file);
        if (std::filesystem::is_regular_file(path, ec) && !std::filesystem::is_regular_file(DoubleSizePath(path), ec))
            return false;
    }
    return std::filesystem::is_regular_file(DoubleSizePath(SkinFilePath(folder, description.normal)), ec);
}

// A page is drawn at twice the resolution where its window's screen has
// more than one device pixel to a logical one and the skin gives the
// pictures for it; otherwise at one pixel a unit, which the window system
// then scales as it does any picture.
int PageScaleFor(const QWidget* owner, const std::filesystem::path& folder, const SkinDescription& description) {
    if (!owner || owner->devicePixelRatioF() <= 1.0) return 1;
    return HasDoubleSizePictures(folder, description) ? 2 : 1;
}

// Thumb images in slot order, and the edge pixel that gives each its key
// colour: the pixel the arrow points away from.
constexpr const char* kThumbFiles[8] = {
    "scroll_arrow_up.bmp",   "scroll_arrow_up_dis.bmp",   "scroll_arrow_down.bmp",  "scroll_arrow_down_dis.bmp",
    "scroll_arrow_left.bmp", "scroll_arrow_left_dis.bmp", "scroll_arrow_right.bmp", "scroll_arrow_right_dis.bmp"};

QPoint ThumbKeyPoint(int direction, int w, int h) {
    switch (direction) {
        case kThumbUp: return {0, h / 2};
        case kThumbDown: return {w - 1, h / 2};
        case kThumbLeft: return {w / 2, 0};
        default: return {w / 2, h - 1};
    }
}

void AssignFont(SkinFontRecord& record, const SkinFontRecord& given) {
    record.size = given.size;
    record.style = given.style;
    if (given.colour != kKeepColour) record.colour = given.colour & 0xFFFFFF;
}

// Wayland places the windows itself; set once at start-up.
bool windowsPlacedByProgram = true;

}  // namespace

void SetSkinDisplaySession(platform::DisplaySession session) {
    windowsPlacedByProgram = session != platform::DisplaySession::Wayland;
}

SkinPointerState SystemPointerState() {
    SkinPointerState s;
    s.leftButtonDown = [] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; };
    s.ctrlDown = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; };
    s.ownerInFront = [](const QWidget* owner) { return owner != nullptr && owner->window()->isActiveWindow(); };
    s.canPlaceWindows = [] { return windowsPlacedByProgram; };
    return s;
}

SkinPage::SkinPage(QWidget* owner, SkinClickHandler onClick)
    : onClick_(std::move(onClick)), owner_(owner), pointer_(SystemPointerState()) {}

SkinPage::~SkinPage() {
    if (picture_) {
        // A click handler may free the page from inside the picture's own
        // mouse event; the hidden picture goes once that event is done.
        picture_->detachPage();
        picture_->hide();
        picture_->deleteLater();
    }
}

QWidget* SkinPage::picture() const { return picture_.data(); }

std::unique_ptr<SkinPage> SkinPage::CreateSkinPage(const QString& skinFolder, const QString& descriptionFile,
                                             QWidget* owner, SkinClickHandler onClick, int left, int top,
                                             const SkinPageFont& font) {
    std::unique_ptr<SkinPage> page(new SkinPage(owner, std::move(onClick)));
    page->font_ = font;
    if (page->font_.name.isEmpty()) page->font_.name = QGuiApplication::font().family();
    if (!page->Load(skinFolder, descriptionFile)) return nullptr;
    if (owner) {
        auto* picture = new SkinPicture(*page, page->backBuffer_, page->scale_, owner);
        WindowFit::Of(owner)->place(*picture, QRect(QPoint(left, top), picture->pageSize()));
        picture->show();
        page->picture_ = picture;
    }
    return page;
}

bool SkinPage::Load(const QString& skinFolder, const QString& descriptionFile) {
    const std::filesystem::path folder = ToPath(skinFolder);
    auto description = ReadSkinDescription(SkinFilePath(folder, descriptionFile.toStdString()));
    if (!description) return false;

    cache_ = PictureCache::Of(owner_);
    if (!cache_) {
        ownCache_ = std::make_unique<PictureCache>();
        cache_ = ownCache_.get();
    }
    folder_ = folder;
    description_ = std::move(*description);
    scale_ = PageScaleFor(owner_, folder_, description_);
    const QImage normal = LoadPictures();

    if (!normal.isNull()) {
        controls_.reserve(description_.controls.size());
        for (const ControlLine& line : description_.controls) {
            const ControlGeometry g = GeometryOf(line);
            auto control = std::make_unique<PushControl>();
            control->name = line.name;
            control->main.rect = g.rect;
            control->lookRect = g.rect;
            control->textRect = g.textRect;
            control->slantX = g.slantX;
            control->slantY = g.slantY;
            // The default text colour stands out from the control's middle.
            const int cx = line.x + line.w / 2;
            const int cy = line.y + line.h / 2;
            const PackedColour centre = normal.valid(cx * scale_, cy * scale_)
                                            ? PackedPixel(normal, cx * scale_, cy * scale_)
                                            : PackedColour{0xFFFFFF};
            for (SkinFontRecord& f : control->fonts) f.colour = ~centre & 0xFFFFFF;
            byName_.emplace(control->name, control.get());
            controls_.push_back(std::move(control));
        }
    }
    // Only the pictures' names are needed again, at another pixel ratio.
    description_.controls.clear();
    description_.controls.shrink_to_fit();
    return true;
}

QImage SkinPage::LoadPictures() {
    canvas_.scale = scale_;
    canvas_.maskRuns.clear();
    const std::filesystem::path& folder = folder_;
    const SkinDescription& description = description_;
    // The page's own pictures are read row by row into the parts it keeps;
    // none is ever held whole but the Normal one, which starts the back
    // buffer.
    auto decoderOf = [&folder, scale = scale_](const std::string& file) -> StatePicture::RowDecoder {
        if (file.empty()) return {};
        const std::filesystem::path path = SkinFilePath(folder, file);
        return [path = scale == 2 ? DoubleSizePath(path) : path](std::span<const RowBand> bands, RowSink& sink) {
            return ReadSkinPictureRows(path, bands, sink);
        };
    };

    // The window's shape is in page units: from the mask as drawn for them.
    maskPath_ = QString::fromStdString(SkinFilePath(folder, description.mask).string());
    const StatePicture::RowDecoder normalDecoder = decoderOf(description.normal);
    PageImageSink normalSink;
    QImage normal = normalDecoder && normalDecoder({}, normalSink) ? std::move(normalSink.image) : QImage();
    // Captions are drawn in page units, at the back buffer's resolution; set
    // while the picture has no other user, so that nothing is copied.
    normal.setDevicePixelRatio(scale_);

    for (int i = 0; i < 8; ++i) {
        thumbs_[i] = cache_->load(SkinFilePath(folder, kThumbFiles[i]), scale_);
        thumbKeys_[i] = PackedColour{};
        if (thumbs_[i].isNull()) continue;
        const QPoint key = ThumbKeyPoint(i / 2, thumbs_[i].width(), thumbs_[i].height());
        thumbKeys_[i] = PackedPixel(thumbs_[i], key.x(), key.y());
    }

    // The back buffer starts as the Normal picture itself; the page keeps
    // the Normal picture's parts from the first drawing on.
    // The other pictures are read the first time the page draws a control
    // in their state: Down and Disable with the first drawing, Over with
    // the first hover, the mask with the first tint. Down and Disable keep
    // the parts of the controls shown in their look then (few controls are
    // pressed or disabled at a time); a control that takes the look later
    // has its part read when it is first drawn so. Hover wanders over every
    // control, so the Over picture keeps them all at once.
    const StatePicture::Parts shownParts = [this] { return ShownParts(); };
    normal_ = StatePicture(normal, normalDecoder, shownParts);
    down_ = StatePicture(decoderOf(description.down), [this] { return PartsShownFrom(down_); });
    disable_ = StatePicture(decoderOf(description.disable), [this] { return PartsShownFrom(disable_); });
    over_ = StatePicture(decoderOf(description.over), shownParts);
    mask_ = maskAtScale(folder, description.mask, decoderOf(description.mask), shownParts);
    for (StatePicture* p : {&normal_, &down_, &disable_, &over_, &mask_}) p->setScale(scale_);
    backBuffer_ = normal;
    return normal;
}

bool SkinPage::FollowPixelRatio() { return SetPictureScale(PageScaleFor(owner_, folder_, description_)); }

bool SkinPage::SetPictureScale(int scale) {
    if (scale != 1 && !HasDoubleSizePictures(folder_, description_)) scale = 1;
    if (scale == scale_ || description_.normal.empty()) return false;
    scale_ = scale;
    LoadPictures();
    // The controls keep their state; only their looks are taken again, with
    // the pictures pasted into the page since.
    for (const Replacement& r : replaced_) PasteControlImages(r);
    if (picture_) picture_->setScale(scale_);
    RedrawSkinPage();
    return true;
}

StatePicture SkinPage::maskAtScale(const std::filesystem::path& folder, const std::string& file,
                                   StatePicture::RowDecoder atScale, StatePicture::Parts parts) const {
    // The mask only marks where keys are tinted: at twice the resolution, a
    // skin may leave it out, and each of its pixels is then taken twice
    // each way.
    std::error_code ec;
    const std::filesystem::path path = SkinFilePath(folder, file);
    if (scale_ == 1 || file.empty() || std::filesystem::is_regular_file(DoubleSizePath(path), ec))
        return StatePicture(std::move(atScale), std::move(parts));
    StatePicture::Decoder doubled = [path, scale = scale_] {
        const QImage plain = DecodePagePicture(path);
        return plain.isNull() ? plain
                              : plain.scaled(plain.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    return StatePicture(std::move(doubled), std::move(parts));
}

qsizetype SkinPage::pictureBytes() const {
    qsizetype bytes = 0;
    for (const StatePicture* p : {&normal_, &over_, &down_, &disable_, &mask_}) bytes += p->keptBytes();
    return bytes;
}

void SkinPage::FitOwnerToSkin(SkinRect centreIn, PackedColour transparent) {
    if (!owner_ || !picture_) return;
    const QRect area = WindowFit::Of(owner_)->naturalGeometry(*picture_);
    // Of fixed size, so that a tiling compositor floats the window at the
    // size of its picture instead of stretching it around it.
    const QSize size(area.right() + 1, area.bottom() + 1);
    const auto region = RegionFromMaskFile(maskPath_, transparent);
    if (owner_->isWindow()) {
        // A window larger than its screen's free area is drawn scaled down.
        WindowFit& fit = *WindowFit::Of(owner_);
        fit.setNaturalSize(size, true);
        fit.setNaturalMask(region);
    } else {
        owner_->setFixedSize(size);
        if (region) owner_->setMask(*region);
        else owner_->clearMask();
    }
    if (centreIn.width() > 0 && centreIn.height() > 0) {
        const QSize shown = picture_->size();
        owner_->move(centreIn.left + (centreIn.width() - shown.width()) / 2,
                     centreIn.top + (centreIn.height() - shown.height()) / 2);
    }
    if (owner_->isWindow()) KeepOnScreen(*owner_);
}

void SkinPage::ReleaseRedraws() {
    if (held_ == 0 || --held_ > 0 || !redrawHeld_) return;
    redrawHeld_ = false;
    // An invisible control keeps the look it was last drawn with: one that
    // was to be drawn while visible and was hidden since (a picture shown
    // only through the page's background, say) is drawn as it was then,
    // under the controls shown now.
    for (auto& control : controls_) {
        SkinControl& c = *control;
        if (c.drawnWhileHeld && !c.visible) {
            c.visible = true;
            DrawControl(c);
            c.visible = false;
        }
        c.drawnWhileHeld = false;
    }
    RedrawSkinPage();
}

void SkinPage::RedrawSkinPage() {
    if (held_ > 0) {
        redrawHeld_ = true;
        return;
    }
    for (auto& control : controls_) DrawControl(*control);
    FlushSkinPage(true);
}

void SkinPage::MarkDirty(const SkinRect& rect) {
    dirty_ = true;
    const QRect r(rect.left, rect.top, rect.width(), rect.height());
    if (r.isEmpty()) return;
    dirtyRect_ = dirtyRect_ ? dirtyRect_->united(r) : r;
}

void SkinPage::ReleaseFlushes() {
    if (flushesHeld_ == 0 || --flushesHeld_ > 0) return;
    FlushSkinPage(std::exchange(forceFlushHeld_, false));
}

void SkinPage::FlushSkinPage(bool force) {
    if (held_ > 0) return;
    if (flushesHeld_ > 0) {
        forceFlushHeld_ = forceFlushHeld_ || force;
        return;
    }
    if (!force && !dirty_) return;
    if (picture_) picture_->showBuffer(force ? std::nullopt : dirtyRect_);
    dirty_ = false;
    dirtyRect_.reset();
}

void SkinPage::SetSkinPageFont(const QString& fontName) {
    if (font_.name == fontName) return;
    font_.name = fontName;
    RedrawSkinPage();
}

void SkinPage::BringSkinPageToFront() {
    if (!picture_) return;
    if (!QAccessible::isActive()) {
        picture_->raise();
        return;
    }
    // The pages shown before, to tell a reader which of them this one
    // now covers; nothing is told when the page was in front already.
    const bool wasCovered = picture_->coveredBySibling();
    std::vector<SkinPicture*> shownBefore;
    if (QWidget* parent = picture_->parentWidget())
        for (QObject* child : parent->children())
            if (auto* other = qobject_cast<SkinPicture*>(child);
                other && other != picture_ && other->isVisible() && !other->coveredBySibling())
                shownBefore.push_back(other);
    picture_->raise();
    if (!wasCovered) return;
    std::vector<QWidget*> covered;
    for (SkinPicture* other : shownBefore)
        if (other->coveredBySibling()) covered.push_back(other);
    AnnouncePageToFront(picture_.data(), covered);
}

void SkinPage::ResetSkinPageMouse() { MouseEvent(0, 0, false, false); }

SkinControl* SkinPage::FindSkinControl(std::string_view name) {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

const SkinControl* SkinPage::FindSkinControl(std::string_view name) const {
    return const_cast<SkinPage*>(this)->FindSkinControl(name);
}

void SkinPage::Redraw(SkinControl& control) {
    DrawControl(control);
    FlushSkinPage(false);
}

void SkinPage::SetControlCaption(std::string_view name, const QString& text) {
    if (SkinControl* c = FindSkinControl(name)) ApplyCaption(*c, text);
}

void SkinPage::SetControlToolTip(std::string_view name, const QString& text) {
    if (SkinControl* c = FindSkinControl(name)) c->toolTip = text;
}

void SkinPage::SetControlText(std::string_view name, const QString& text, SkinFontRecord font, TextStyle style) {
    SetControlTextStates(name, text, font, font, font, style);
}

void SkinPage::SetControlTextStates(std::string_view name, const QString& text, SkinFontRecord normal,
                                    SkinFontRecord over, SkinFontRecord down, TextStyle style) {
    SkinControl* c = FindSkinControl(name);
    if (!c) return;
    c->alignment = style.align;
    c->wrap = style.wrap;
    AssignFont(c->fonts[kFontNormal], normal);
    AssignFont(c->fonts[kFontOver], over);
    AssignFont(c->fonts[kFontDown], down);
    AssignFont(c->fonts[kFontDisable], normal);
    if (style.rect.width() > 0 && style.rect.height() > 0) c->textRect = style.rect;
    if (style.label) {
        c->enabled = false;
        c->label = true;
    }
    c->fitHitArea = style.fit;
    ApplyCaption(*c, text);
}

void SkinPage::SetControlTextColour(std::string_view name, PackedColour colour, bool redraw) {
    SkinControl* c = FindSkinControl(name);
    if (!c) return;
    for (SkinFontRecord& f : c->fonts) f.colour = colour & 0xFFFFFF;
    if (redraw) Redraw(*c);
}

void SkinPage::SetControlEnabled(std::string_view name, bool enabled) {
    SkinControl* c = FindSkinControl(name);
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    Redraw(*c);
    AnnounceControl(*this, *c, SkinAnnounce::Enabled);
}

void SkinPage::SetControlsEnabled(std::span<const std::string_view> names, bool enabled) {
    for (std::string_view name : names) SetControlEnabled(name, enabled);
}

void SkinPage::SetControlVisible(std::string_view name, bool visible) {
    SkinControl* c = FindSkinControl(name);
    if (!c || c->visible == visible) return;
    c->visible = visible;
    Redraw(*c);
}

void SkinPage::SetControlsChecked(std::span<const std::string_view> names, bool checked) {
    for (std::string_view name : names) SetControlChecked(name, checked);
}

bool SkinPage::IsControlChecked(std::string_view name) const {
    const SkinControl* c = FindSkinControl(name);
    return c != nullptr && c->checked;
}

void SkinPage::FireControlClick(std::string_view name) {
    SkinControl* c = FindSkinControl(name);
    if (c && onClick_) onClick_(*this, c);
}

int IndexOfControlName(std::span<const std::string_view> names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace varkel
