#pragma once
// The message boxes of saving and printing (OK button, title given), or a
// sink that receives them instead (tests). GUI thread only.
#include <QWidget>

#include <functional>
#include <string>

namespace r57::output {

using MessageSink = std::function<void(const std::string &title, const std::string &text)>;

// Through `sink` when set, else a message box over `parent`.
void showOutputMessage(const MessageSink &sink, QWidget *parent, const std::string &title,
                       const std::string &text);

} // namespace r57::output
