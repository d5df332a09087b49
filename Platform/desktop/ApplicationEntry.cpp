#include "Platform/desktop/ApplicationEntry.h"

#include "Platform/desktop/HandlerRegistration.h"
#include "Platform/desktop/SchemeHandlerEntry.h"
#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <exception>
#include <sstream>
#include <system_error>

namespace Platform {

namespace {

// The tools run to completion here, off the main thread; one that hangs is not waited for longer.
constexpr int toolTimeoutMs = 30'000;

std::string escapedXml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string currentText(const std::filesystem::path& path) {
    if (!isRegularFile(path, LinkPolicy::follow)) return {};
    return readRegularFile(path, LinkPolicy::follow);
}

// Writes `text` at `path` unless it is already there; true when it wrote.
bool writeWhenDifferent(const std::filesystem::path& path, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) throw FileError("create folder", path.parent_path(), error.value());
    if (currentText(path) == text) return false;
    writeAtomically(path, text);
    return true;
}

void runToolWhenPresent(const char* tool, const std::filesystem::path& folder) {
    QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty()) return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {QString::fromStdString(folder.string())});
    if (!process.waitForFinished(toolTimeoutMs)) process.kill();
    process.waitForFinished();
}

void removeWhenExactly(const std::filesystem::path& path, const std::string& text) {
    if (!isRegularFile(path, LinkPolicy::refuse) || currentText(path) != text) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void removeFormerEntries(const ApplicationEntry& entry, const std::filesystem::path& applications) {
    ApplicationEntry former = entry;
    former.dbusActivatable = false;
    former.opener.clear();
    const std::string formerText = applicationDesktopEntry(former);
    for (const auto& name : entry.formerEntryNames) removeWhenExactly(applications / (name + ".desktop"), formerText);
    for (const auto& name : entry.formerSchemeHandlerNames)
        for (const auto& scheme : entry.schemes)
            removeWhenExactly(applications / (name + ".desktop"),
                              schemeHandlerDesktopEntry({scheme, name, entry.applicationName, entry.executable}));
}

// Where the session bus looks for the user's own service files.
std::filesystem::path userServicesFolder() { return userApplicationsFolder().parent_path() / "dbus-1" / "services"; }

// An absolute program with nothing at its path. A name found on PATH, or nothing named, is not judged.
bool startsMissingProgram(const std::filesystem::path& program) {
    if (program.empty() || !program.is_absolute()) return false;
    std::error_code error;
    const bool there = std::filesystem::exists(program, error);
    return !there && !error;
}

// Removes `file` when it is a regular file whose program (read by `programOf`) is missing; true when it did.
template <typename Reader>
bool removeWhenItsProgramIsGone(const std::filesystem::path& file, Reader programOf) {
    try {
        if (!isRegularFile(file, LinkPolicy::refuse) || !startsMissingProgram(programOf(currentText(file))))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    std::error_code error;
    return std::filesystem::remove(file, error) && !error;
}

} // namespace

std::filesystem::path serviceProgram(const std::string& serviceFile) {
    std::istringstream stream(serviceFile);
    std::string line;
    while (std::getline(stream, line) && !line.starts_with("Exec=")) {
    }
    if (!line.starts_with("Exec=")) return {};
    std::string word;
    char quote = 0;
    for (size_t i = 5; i < line.size(); ++i) {
        const char c = line[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                word += c;
        } else if (c == '\\' && i + 1 < line.size() && (quote == 0 || line[i + 1] == '"' || line[i + 1] == '\\')) {
            word += line[++i];
        } else if (c == quote) {
            quote = 0;
        } else if (quote == 0 && (c == '\'' || c == '"')) {
            quote = c;
        } else if (quote == 0 && (c == ' ' || c == '\t')) {
            if (!word.empty()) break;
        } else {
            word += c;
        }
    }
    return quote == 0 ? std::filesystem::path(word) : std::filesystem::path();
}

bool removeEntryOfMissingProgram(const std::string& entryName) {
    const auto applications = userApplicationsFolder();
    const bool entryRemoved =
        removeWhenItsProgramIsGone(applications / (entryName + ".desktop"), &HandlerRegistration::execProgram);
    const bool serviceRemoved =
        removeWhenItsProgramIsGone(userServicesFolder() / (entryName + ".service"), &serviceProgram);
    if (entryRemoved) runToolWhenPresent("update-desktop-database", applications);
    return entryRemoved || serviceRemoved;
}

std::vector<std::string> ApplicationEntry::mimeTypes() const {
    std::vector<std::string> types;
    for (const auto& scheme : schemes) types.push_back("x-scheme-handler/" + scheme);
    for (const auto& document : documents) types.push_back(document.mimeType);
    return types;
}

std::string applicationDesktopEntry(const ApplicationEntry& entry) {
    std::string mime;
    for (const auto& type : entry.mimeTypes()) mime += type + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           entry.applicationName + "\nComment=" + entry.comment +
           "\nExec=" + desktopExecArgument((entry.opener.empty() ? entry.executable : entry.opener).string()) +
           " %U\n"
           "Terminal=false\n" +
           (entry.dbusActivatable ? "DBusActivatable=true\n" : "") +
           "Categories=AudioVideo;Video;Recorder;\n"
           "MimeType=" +
           mime + "\n";
}

// The bus reads its Exec like a shell: the path in single quotes, a quote inside as '\''. A control character
// would end the line, and is refused.
std::string dbusServiceFile(const ApplicationEntry& entry) {
    std::string quoted = "'";
    for (char c : entry.executable.string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            throw FileError("write a D-Bus service file with a control character in", "its Exec line", EINVAL);
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return "[D-BUS Service]\nName=" + entry.entryName + "\nExec=" + quoted + "' --gapplication-service\n";
}

std::string mimePackage(const DocumentType& document) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           escapedXml(document.mimeType) + "\">\n    <comment>" + escapedXml(document.comment) +
           "</comment>\n    <sub-class-of type=\"" + escapedXml(document.subClassOf) + "\"/>\n    <glob pattern=\"" +
           escapedXml(document.glob) + "\"/>\n  </mime-type>\n</mime-info>\n";
}

EntryUpdate installApplicationEntry(const ApplicationEntry& entry) {
    EntryUpdate update;
    auto applications = userApplicationsFolder();
    std::string text = applicationDesktopEntry(entry);
    update.entryWritten = writeWhenDifferent(applications / (entry.entryName + ".desktop"), text);
    if (entry.dbusActivatable) {
        update.serviceWritten =
            writeWhenDifferent(userServicesFolder() / (entry.entryName + ".service"), dbusServiceFile(entry));
    }
    removeFormerEntries(entry, applications);

    auto mimeFolder = applications.parent_path() / "mime";
    for (const auto& document : entry.documents) {
        auto package = mimeFolder / "packages" / (document.packageName + ".xml");
        update.mimeWritten = writeWhenDifferent(package, mimePackage(document)) || update.mimeWritten;
    }

    auto listPath = userConfigFolder() / "mimeapps.list";
    std::string list = currentText(listPath);
    std::string updated = list;
    for (const auto& type : entry.mimeTypes()) updated = withDefaultApplication(updated, type, entry.entryName);
    if (updated != list) {
        update.defaultsWritten = writeWhenDifferent(listPath, updated);
    }

    if (update.entryWritten) runToolWhenPresent("update-desktop-database", applications);
    if (update.mimeWritten) runToolWhenPresent("update-mime-database", mimeFolder);
    return update;
}

} // namespace Platform
