#include "app/Modes/CloudCLI.h"

#include "PallimorCloud/Account/AuthFlow.h"
#include "PallimorCloud/Account/TokenStore.h"
#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "app/Modes/CloudCommandRunner.h"
#include "app/Modes/CloudQueueCommands.h"
#include "app/Modes/CloudUploadCommand.h"

#include <algorithm>

namespace App {
namespace {

using CloudCommandRunner::printError;
using CloudCommandRunner::printLine;
using CloudCommandRunner::shown;
using PallimorCloud::PallimorAPI;
using PallimorCloud::PallimorConfig;

QCoro::Task<int> login() {
    try {
        auto signIn = PallimorCloud::AuthFlow::login();
        auto email = co_await std::move(signIn);
        printLine("Signed in as " + shown(email) + ".");
        co_return CloudCLI::success;
    } catch (const std::exception& error) {
        printError("pallimor: login failed: " + shown(error.what()));
    }
    co_return CloudCLI::signInNeeded;
}

QCoro::Task<int> whoami() {
    auto scope = PallimorConfig::scope();
    auto token = CloudQueueCommands::loadToken();
    if (!token) {
        printError("pallimor: not signed in [profile: " + scope + "] \u2014 run `pallimor login`");
        co_return CloudCLI::signInNeeded;
    }
    std::optional<PallimorAPI::APIError> failure;
    try {
        PallimorAPI api(*token, PallimorConfig::baseURL());
        auto call = api.me();
        auto me = co_await std::move(call);
        printLine(shown(me.email) + " [profile: " + scope + "]");
        co_return CloudCLI::success;
    } catch (const PallimorAPI::APIError& error) {
        failure = error;
    }
    if (failure->kind() == PallimorAPI::APIError::Kind::tokenExpired) {
        printError("pallimor: session expired [profile: " + scope + "] \u2014 run `pallimor login` again");
        co_return CloudCLI::signInNeeded;
    }
    printError("pallimor: " + shown(failure->what()));
    co_return CloudCLI::failure;
}

bool contains(const std::vector<std::string>& arguments, const std::string& word) {
    return std::find(arguments.begin(), arguments.end(), word) != arguments.end();
}

} // namespace

const std::vector<std::string>& CloudCLI::words() {
    static const std::vector<std::string> list = {"login", "logout", "whoami", "upload", "resume", "status"};
    return list;
}

bool CloudCLI::shouldRun(const std::vector<std::string>& arguments) {
    return arguments.size() >= 2 && contains(words(), arguments[1]);
}

std::vector<std::string> CloudCLI::extractProfile(const std::vector<std::string>& arguments) {
    std::vector<std::string> kept;
    for (size_t index = 0; index < arguments.size(); ++index) {
        if (arguments[index] == "--profile" && index + 1 < arguments.size()) {
            PallimorConfig::setProfileOverride(arguments[++index]);
            continue;
        }
        kept.push_back(arguments[index]);
    }
    return kept;
}

int CloudCLI::run(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) return usageError;
    const std::string& command = arguments[1];
    auto rest = extractProfile(std::vector<std::string>(arguments.begin() + 2, arguments.end()));
    if (command != "logout" && contains(words(), command)) {
        try {
            PallimorConfig::requireUsableBaseURL();
        } catch (const PallimorConfig::RefusedBaseURL& error) {
            printError(std::string("pallimor: ") + error.what());
            return usageError;
        }
    }
    if (command == "login") return runLogin(rest);
    if (command == "logout") return runLogout();
    if (command == "whoami") return runWhoami();
    if (command == "upload") return CloudUploadCommand::run(rest);
    if (command == "resume") return CloudQueueCommands::runResume(contains(rest, "--force"));
    if (command == "status") return CloudQueueCommands::runStatus(contains(rest, "--resume"));
    return usageError;
}

int CloudCLI::runLogin(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) {
        printError("pallimor: unknown login option " + shown(arguments.front()));
        return usageError;
    }
    return CloudCommandRunner::runOnAppLoop(&login);
}

int CloudCLI::runLogout() {
    try {
        PallimorCloud::TokenStore::clear();
    } catch (const std::exception& error) {
        printError("pallimor: logout failed: " + shown(error.what()));
        return failure;
    }
    printLine("Signed out.");
    return success;
}

int CloudCLI::runWhoami() { return CloudCommandRunner::runAsync(&whoami); }

} // namespace App
