#pragma once
// Everything of the 2D physics module.
#include "engine/physics/collider2d.h"
#include "engine/physics/contacts2d.h"
#include "engine/physics/joints2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
