#include "app/Modes/WindowRenderMode.h"

#include "app/Modes/DeveloperModeArguments.h"
#include "app/Modes/ModeApplication.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace App {
namespace {

constexpr ColorScheme renderedSchemes[] = {ColorScheme::light, ColorScheme::dark};

// Lays the view out at the size the mode asks for, in points.
QSize layOutForRender(QWidget& view, const WindowRenderMode::Layout& layout) {
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.ensurePolished();
    if (QLayout* viewLayout = view.layout()) viewLayout->activate();
    if (layout.frame) {
        view.resize(*layout.frame);
    } else if (layout.width) {
        int height = view.hasHeightForWidth() ? view.heightForWidth(*layout.width) : view.sizeHint().height();
        view.resize(*layout.width, height);
    } else {
        view.adjustSize();
    }
    // Showing off screen runs the layout at the final size and gives every child its geometry.
    view.show();
    if (QLayout* viewLayout = view.layout()) viewLayout->activate();
    return view.size();
}

std::optional<QByteArray> encodedPng(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || data.isEmpty()) return std::nullopt;
    return data;
}

} // namespace

WindowRenderMode::Layout WindowRenderMode::Layout::padded(int padding, QColor light, QColor dark) {
    Layout layout;
    layout.padding = padding;
    layout.lightBackdrop = light;
    layout.darkBackdrop = dark;
    return layout;
}

WindowRenderMode::Layout WindowRenderMode::Layout::framed(QSize frame) {
    Layout layout;
    layout.frame = frame;
    return layout;
}

WindowRenderMode::Layout WindowRenderMode::Layout::fixedWidth(int width, QColor light, QColor dark) {
    Layout layout;
    layout.width = width;
    layout.lightBackdrop = light;
    layout.darkBackdrop = dark;
    return layout;
}

std::optional<QByteArray> WindowRenderMode::render(const Fixture& fixture, ColorScheme scheme) const {
    std::unique_ptr<QWidget> view = fixture.makeView ? fixture.makeView(scheme) : nullptr;
    if (!view) return std::nullopt;
    QSize viewSize = layOutForRender(*view, layout);
    QSize pointSize = viewSize + QSize(2 * layout.padding, 2 * layout.padding);
    if (pointSize.isEmpty()) return std::nullopt;

    QImage image(pointSize * scale, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.setDevicePixelRatio(scale);
    const std::optional<QColor>& backdrop = scheme == ColorScheme::dark ? layout.darkBackdrop : layout.lightBackdrop;
    image.fill(backdrop ? *backdrop : QColor(Qt::transparent));
    {
        QPainter painter(&image);
        // Without a backdrop the view's own window background is the picture's; with one, the view's rounded
        // corners show the backdrop as the desktop would.
        QWidget::RenderFlags flags = QWidget::DrawChildren;
        if (!backdrop) flags |= QWidget::DrawWindowBackground;
        view->render(&painter, QPoint(layout.padding, layout.padding), QRegion(), flags);
    }
    view->hide();
    return encodedPng(image);
}

int WindowRenderMode::run(const std::vector<std::string>& arguments, const std::string& defaultFolder,
                          const std::vector<Fixture>& fixtures) const {
    // The render modes draw for files, never for a screen: the offscreen platform serves with or without a display.
    const auto application = ModeApplication::make(ModeApplication::Kind::widgets, ModeApplication::Screen::offscreen);
    Writer writer(outputFolder(arguments, defaultFolder));
    for (const Fixture& fixture : fixtures) {
        for (ColorScheme scheme : renderedSchemes)
            writer.write(fileName(prefix, fixture.name, scheme), render(fixture, scheme));
    }
    return writer.finish(prefix + " screenshots");
}

WindowRenderMode::Writer::Writer(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) std::fprintf(stderr, "cannot create the folder %s: %s\n", folder_.c_str(), error.message().c_str());
}

bool WindowRenderMode::Writer::write(const std::string& fileName, const std::optional<QByteArray>& png) {
    std::filesystem::path file = folder_ / fileName;
    if (!png) {
        std::fprintf(stderr, "failed to render %s\n", file.c_str());
        ++failed_;
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const bool opened = out.is_open();
    out.write(png->constData(), png->size());
    out.close();
    if (!out) {
        // Only a partial picture of our own goes; whatever stood in the path when it could not be opened stays.
        std::error_code error;
        if (opened) std::filesystem::remove(file, error);
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        ++failed_;
        return false;
    }
    ++written_;
    return true;
}

int WindowRenderMode::Writer::finish(const std::string& noun) const {
    std::printf("rendered %d %s \u2192 %s\n", written_, noun.c_str(), folder_.c_str());
    std::fflush(stdout);
    if (failed_ == 0) return 0;
    std::fprintf(stderr, "%d of %d images were not written\n", failed_, failed_ + written_);
    return notAllWrittenStatus;
}

std::string WindowRenderMode::fileName(const std::string& prefix, const std::string& name, ColorScheme scheme) {
    return prefix + "-" + name + "-" + schemeName(scheme) + ".png";
}

const char* WindowRenderMode::schemeName(ColorScheme scheme) { return scheme == ColorScheme::dark ? "dark" : "light"; }

std::filesystem::path WindowRenderMode::outputFolder(const std::vector<std::string>& arguments,
                                                     const std::string& defaultFolder) {
    std::optional<std::string> argument = DeveloperModeArguments::folderArgument(arguments);
    return DeveloperModeArguments::absoluteFolder(argument.value_or(defaultFolder));
}

} // namespace App
