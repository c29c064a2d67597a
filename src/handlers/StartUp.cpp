#include "handlers/StartUp.h"
