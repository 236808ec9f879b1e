#pragma once

#include <QDialogButtonBox>
#include <QPushButton>

// The OK (default) and Cancel buttons of an option dialog, named "ok" and "cancel", each
// sending its command to the dialog's controller with the button as sender.
template <typename Controller>
QDialogButtonBox* okCancelButtons(Controller* controller, void (Controller::*ok)(QObject*),
                                  void (Controller::*cancel)(QObject*)) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const struct {
        QDialogButtonBox::StandardButton which;
        const char* name;
        void (Controller::*command)(QObject*);
    } wiring[] = {{QDialogButtonBox::Ok, "ok", ok}, {QDialogButtonBox::Cancel, "cancel", cancel}};
    for (const auto& w : wiring) {
        QPushButton* button = buttons->button(w.which);
        button->setObjectName(QString::fromLatin1(w.name));
        QObject::connect(button, &QPushButton::clicked, controller,
                         [controller, button, command = w.command] { (controller->*command)(button); });
    }
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    return buttons;
}
