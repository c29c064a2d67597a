#pragma once

#include <QDialog>

namespace vesk::app {

// The directory picker.
class TformDir : public QDialog {
    Q_OBJECT
public:
    explicit TformDir(QWidget* owner = nullptr);
};

}  // namespace vesk::app
