# The hardening Debian 12 builds its packages with: what `dpkg-buildflags` gives there with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all (the stack protector, _FORTIFY_SOURCE=2, format checks,
# -z relro -z now, and position-independent executables), less its -g -O2, which the build type
# chooses, and its -ffile-prefix-map, which only shortens the names in debugging data. The test
# package.hardening_is_debians compares these lists with dpkg-buildflags itself.

set(ZELVAR_HARDENING_CFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
set(ZELVAR_HARDENING_CPPFLAGS -Wdate-time -D_FORTIFY_SOURCE=2)
set(ZELVAR_HARDENING_LDFLAGS -Wl,-z,relro -Wl,-z,now)

add_compile_options(${ZELVAR_HARDENING_CFLAGS})
# _FORTIFY_SOURCE checks only what the optimiser can see, and warns without it.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${ZELVAR_HARDENING_CPPFLAGS}>")
add_link_options(${ZELVAR_HARDENING_LDFLAGS})

# Executables are linked as position-independent ones (-pie), as the compiled code already is.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
