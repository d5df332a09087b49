#include "app/Shell/SingleInstance.h"

#include "PallimorCloud/Account/AuthFlow.h"
#include "Platform/foundation/NameFromWords.h"
#include "app/Shell/HandedPath.h"

#include <QByteArray>
#include <QUrl>

namespace App {

namespace {

const QByteArray openWord = "open";

// A sign-in's callback is an address, not a path: the sign-in's hand-off judges it.
bool namesNoFile(const std::string& item) {
    return Platform::NameFromWords::namesNoFile(item) && !PallimorCloud::AuthFlow::isCallbackArgument(item);
}

} // namespace

std::filesystem::path SingleInstance::channel() { return Platform::localChannelPath("pallimor-application"); }

std::vector<std::string> SingleInstance::openItems(const std::vector<std::string>& arguments,
                                                   const std::filesystem::path& workingFolder) {
    std::vector<std::string> items;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty() || argument.front() == '-') continue;
        // A sign-in's callback of any length goes on to the sign-in's hand-off, which refuses one too long in words of
        // its own; dropped here, the start would open the application instead.
        if (PallimorCloud::AuthFlow::isCallbackArgument(argument)) {
            items.push_back(argument);
            continue;
        }
        if (argument.size() > maximumItemBytes) continue;
        std::filesystem::path path = argument;
        QUrl url(QString::fromStdString(argument));
        if (url.isValid() && url.isLocalFile() && argument.rfind("file:", 0) == 0) {
            path = url.toLocalFile().toStdString();
        }
        if (path.is_relative()) path = workingFolder / path;
        std::string item = handedPath(path);
        if (!namesNoFile(item)) items.push_back(std::move(item));
    }
    return items;
}

std::string SingleInstance::encode(const std::vector<std::string>& items) {
    QByteArray line = openWord;
    for (const auto& item : items) line += ' ' + QByteArray::fromStdString(item).toPercentEncoding();
    return line.toStdString();
}

std::optional<std::vector<std::string>> SingleInstance::decode(const std::string& line) {
    QList<QByteArray> words = QByteArray::fromStdString(line).split(' ');
    if (words.isEmpty() || words.front() != openWord) return std::nullopt;
    std::vector<std::string> items;
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (words[i].isEmpty()) return std::nullopt;
        std::string item = QByteArray::fromPercentEncoding(words[i]).toStdString();
        if (!namesNoFile(item)) items.push_back(std::move(item));
    }
    return items;
}

SingleInstance::HandOff SingleInstance::handOff(const std::vector<std::string>& items) {
    const std::string line = encode(items);
    if (Platform::checkLocalMessage(line, maximumHandOffBytes) == Platform::MessageCheck::tooLong)
        return HandOff::tooLong;
    return Platform::sendLocalMessage(channel(), line, maximumHandOffBytes) ? HandOff::taken : HandOff::unreached;
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    server_.setMessageLimit(maximumHandOffBytes);
    connect(&server_, &Platform::LocalChannelServer::messageReceived, this, [this](const QString& message) {
        if (auto items = decode(message.toStdString())) emit opened(*items);
    });
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience) {
    switch (server_.listen(channel(), patience)) {
    case Platform::LocalChannelServer::ListenResult::listening:
        return Claim::claimed;
    case Platform::LocalChannelServer::ListenResult::inUse:
        return Claim::runningElsewhere;
    case Platform::LocalChannelServer::ListenResult::busy:
    case Platform::LocalChannelServer::ListenResult::refused:
    case Platform::LocalChannelServer::ListenResult::failed:
        break;
    }
    return Claim::failed;
}

} // namespace App
