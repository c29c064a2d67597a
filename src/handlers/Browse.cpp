#include "handlers/Browse.h"
