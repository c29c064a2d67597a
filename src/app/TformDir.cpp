#include "app/TformDir.h"

namespace vesk::app {
TformDir::TformDir(QWidget* owner) : QDialog(owner) {}
}  // namespace vesk::app
