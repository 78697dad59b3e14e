#pragma once

#include <QComboBox>

// A pop-up picker whose open list is drawn in the window's palette. Where
// the style opens the list like a menu (Fusion does), QComboBox gives the
// list the menus' palette again on every palette or style change; the list
// takes the picker's own palette after each such change and on opening.
class PopUpPicker : public QComboBox
{
    Q_OBJECT

public:
    explicit PopUpPicker(QWidget *parent = nullptr);

    void showPopup() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void paletteToList();
};
