// Headers that nearly every test reads, compiled once for all test programs.
#pragma once
#include <gtest/gtest.h>

#include "pch.h"
#include "support/headless.h"
