// Everything a host program or a renderer plug-in needs of the engine.
#pragma once

#include "host/Color.h"
#include "host/Geometry.h"
#include "host/Image.h"
#include "host/Plugin.h"
#include "host/Renderer.h"
#include "host/Resources.h"
#include "host/Singleton.h"
#include "host/Types.h"
