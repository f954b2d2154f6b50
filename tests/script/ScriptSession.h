#pragma once

#include "script/LuaHost.h"

#include <gmock/gmock.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelk::test {

/// A Lua host on a clock that moves only when the test moves it, with its output collected.
class ScriptSession {
public:
    explicit ScriptSession(std::unique_ptr<RuntimeHostApi> api = nullptr)
        : host(std::move(api), [this] { return time; }) {
        host.setConsoleSink([this](const std::string& stream, const std::string& text) {
            console.push_back(stream == "stdout" ? text : stream + ": " + text);
        });
        host.setErrorSink([this](const std::string& message) { errors.push_back(message); });
    }

    void run(const std::string& code) {
        const auto result = host.runString(code, "=test");
        EXPECT_TRUE(result.ok) << result.error << "\n" << code;
    }

    /// The values of some expressions, or those that some statements return, separated by spaces. Numbers are
    /// rounded to six figures and lists are spelt out. An error comes back as "error: " and its message.
    std::string evaluate(const std::string& code) {
        const auto result = host.runString(kShow + ("local code = [==[" + code + "]==]") + kEvaluate, "=test");
        if (!result.ok)
            return "error: " + result.error;
        const auto answer = console.back();
        console.pop_back();
        return answer;
    }

    void expectAnswers(std::initializer_list<std::pair<const char*, const char*>> cases) {
        for (const auto& [code, answer] : cases)
            EXPECT_EQ(evaluate(code), answer) << code;
    }

    /// Lets time pass, with a poll at the end of every step.
    void advance(std::chrono::nanoseconds duration, std::chrono::nanoseconds step = std::chrono::milliseconds(1)) {
        for (const auto end = time + duration; time < end;) {
            time = std::min(time + step, end);
            host.pollSchedulers();
        }
    }

    /// What was printed since the last call, separated by spaces.
    std::string takePrinted() {
        std::string printed;
        for (const auto& line : std::exchange(console, {}))
            printed.append(printed.empty() ? "" : " ").append(line);
        return printed;
    }

    std::chrono::nanoseconds time{};
    std::vector<std::string> console;
    std::vector<std::string> errors;
    LuaHost host;

private:
    static constexpr const char* kShow = R"(
        local function show(...)
            local texts = table.pack(...)
            for i = 1, texts.n do
                local value = texts[i]
                if type(value) == "number" then texts[i] = ("%g"):format(value)
                elseif type(value) == "table" then texts[i] = "{" .. show(table.unpack(value)) .. "}"
                else texts[i] = tostring(value) end
            end
            return table.concat(texts, " ", 1, texts.n)
        end
    )";
    static constexpr const char* kEvaluate = R"(
        print(show((load("return " .. code, "=code") or assert(load(code, "=code")))()))
    )";
};

} // namespace zelk::test
