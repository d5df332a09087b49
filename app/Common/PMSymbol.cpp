#include "app/Common/PMSymbol.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QStandardPaths>

#include <cmath>
#include <map>

namespace App {
namespace {

struct SymbolIconFile {
    const char* folder;
    const char* icon;
};

// The interface's symbol names and the Adwaita icons that say the same thing.
const std::map<std::string, SymbolIconFile>& symbolTable() {
    static const std::map<std::string, SymbolIconFile> table = {
        {"display", {"devices", "video-display"}},
        {"mic.fill", {"devices", "audio-input-microphone"}},
        {"video.fill", {"devices", "camera-video"}},
        {"checkmark", {"actions", "object-select"}},
        // The editor's header, rail, canvas and side panels.
        {"pencil", {"actions", "document-edit"}},
        {"arrow.uturn.backward", {"actions", "edit-undo"}},
        {"arrow.uturn.forward", {"actions", "edit-redo"}},
        {"square.and.arrow.down", {"actions", "document-save"}},
        {"square.and.arrow.up", {"actions", "send-to"}},
        {"largecircle.fill.circle", {"ui", "radio-checked"}},
        {"exclamationmark.circle", {"status", "dialog-error"}},
        {"exclamationmark.octagon.fill", {"status", "dialog-error"}},
        {"exclamationmark.triangle", {"status", "dialog-warning"}},
        {"text.quote", {"actions", "format-justify-left"}},
        {"scissors", {"actions", "edit-cut"}},
        {"plus.magnifyingglass", {"actions", "zoom-in"}},
        {"minus.magnifyingglass", {"actions", "zoom-out"}},
        {"trash", {"places", "user-trash"}},
        {"plus", {"actions", "list-add"}},
        {"play.fill", {"actions", "media-playback-start"}},
        {"pause.fill", {"actions", "media-playback-pause"}},
        {"mic.slash.fill", {"status", "microphone-disabled"}},
        {"xmark", {"ui", "window-close"}},
        {"checkmark.circle.fill", {"emblems", "emblem-ok"}},
        {"person.crop.circle", {"status", "avatar-default"}},
        {"person.crop.circle.badge.exclamationmark", {"status", "avatar-default"}},
        {"doc.on.doc", {"actions", "edit-copy"}},
        {"info.circle", {"status", "dialog-information"}},
        {"arrow.triangle.2.circlepath", {"actions", "view-refresh"}},
        {"arrow.up", {"actions", "go-up"}},
        {"arrow.down.circle", {"actions", "go-down"}},
        {"exclamationmark.triangle.fill", {"status", "dialog-warning"}},
        {"macwindow", {"ui", "focus-windows"}},
        {"selection.pin.in.out", {"actions", "view-fullscreen"}},
        {"speaker.wave.2.fill", {"status", "audio-volume-high"}},
        {"chevron.down", {"ui", "pan-down"}},
        {"slider.horizontal.3", {"emblems", "emblem-system"}},
        {"rectangle.stack", {"actions", "view-paged"}},
        {"film.stack", {"mimetypes", "video-x-generic"}},
        {"mic", {"devices", "audio-input-microphone"}},
        {"camera", {"devices", "camera-web"}},
        {"arrow.clockwise", {"actions", "view-refresh"}},
        {"checkmark.shield", {"status", "security-high"}},
        {"arrow.down.to.line", {"actions", "go-bottom"}},
        {"link", {"actions", "insert-link"}},
        {"music.note", {"mimetypes", "audio-x-generic"}},
        {"music.quarternote.3", {"emblems", "emblem-music"}},
        {"folder", {"places", "folder"}},
        // The Settings window's tabs and notes.
        {"gearshape", {"emblems", "emblem-system"}},
        {"record.circle", {"actions", "media-record"}},
        {"externaldrive", {"devices", "drive-harddisk"}},
        {"chevron.up.chevron.down", {"ui", "pan-down"}},
        {"mic.slash", {"status", "microphone-disabled"}},
        {"shield", {"status", "security-high"}},
    };
    return table;
}

// Adwaita's largest pre-drawn symbolic size: scaled down it stays sharp at two pixels per point.
QImage loadSymbolMask(const SymbolIconFile& file) {
    QString relative = QStringLiteral("icons/Adwaita/96x96/%1/%2-symbolic.symbolic.png")
                           .arg(QLatin1String(file.folder), QLatin1String(file.icon));
    QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
    if (path.isEmpty()) path = QStringLiteral("/usr/share/") + relative;
    QImage image(path);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QImage& symbolMask(const std::string& name) {
    static std::map<std::string, QImage> cache;
    auto found = cache.find(name);
    if (found != cache.end()) return found->second;
    auto entry = symbolTable().find(name);
    QImage image = entry == symbolTable().end() ? QImage() : loadSymbolMask(entry->second);
    return cache.emplace(name, image).first->second;
}

} // namespace

QImage PMSymbol::tinted(const std::string& name, const QColor& color, int pixels) {
    const QImage& source = symbolMask(name);
    if (source.isNull() || pixels <= 0) return {};
    QImage image = source.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&image);
    // Keeps the icon's shape (its alpha) and replaces its grey with the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

void PMSymbol::paint(QPainter& painter, const QRectF& box, const std::string& name, const QColor& color) {
    double side = std::min(box.width(), box.height());
    double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage image = tinted(name, color, static_cast<int>(std::ceil(side * scale)));
    if (image.isNull()) return;
    QRectF target(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

SymbolLabel::SymbolLabel(std::string name, double size, QColor color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), color_(color) {
    int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PMSymbol::paint(painter, rect(), name_, color_);
}

} // namespace App
