#ifndef GUI_MESSAGE_H
#define GUI_MESSAGE_H
/*
 * How a picture set, a dialog or a screen reports to the object that made it.
 */

class CPicturesSet;

// Codes besides element ids and the screens' result codes.
enum {
    MSG_DONE = 1000,    // between dialogs and their creators; never sent by a picture set
    MSG_CLOSED = 10000, // the sender faded out; the receiver deletes it in its handler
    MSG_SHOWN = 10001,  // the sender faded in to full alpha
    MSG_FRAME = 10002,  // never sent
};

class CMessage {
public:
    // code: a clicked element's id, MSG_CLOSED, MSG_SHOWN or a result code.
    // sender: the reporting picture set, or null when the sender is not one.
    // A receiver may delete the sender from inside this call.
    virtual void OnMessage(int code, CPicturesSet* sender) = 0;
    virtual ~CMessage() = default;
};

#endif
