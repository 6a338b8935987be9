#ifndef PLATFORM_DIALOGS_H
#define PLATFORM_DIALOGS_H

enum class MessageBoxIcon { None, Error, Warning, Information };

// Modal message boxes and the desktop shell.
class PlatformDialogs {
public:
    virtual ~PlatformDialogs() = default;
    // A modal box without owner and with an OK button. Returns when dismissed;
    // where no display can show it, the text goes to standard error instead
    // and the call returns at once.
    virtual void MessageBox(const char* text, const char* caption, MessageBoxIcon icon) = 0;
    // Opens a document or web address with the desktop's default program.
    // The target is passed as one argument, never through a shell.
    virtual bool ShellOpen(const char* target) = 0;
};

#endif
