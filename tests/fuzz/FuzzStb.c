/* The stb libraries the engine and Dear ImGui use, compiled from Debian's
 * headers into the fuzz programs (cmake/ThirdPartyLibraries.cmake) in place of
 * the uninstrumented libstb: image reading and writing, fonts, rectangle
 * packing. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>
