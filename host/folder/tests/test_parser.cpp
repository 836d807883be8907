#include "fakenavigator.h"
#include <gtest/gtest.h>
