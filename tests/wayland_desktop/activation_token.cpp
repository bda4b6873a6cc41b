// A launcher's half of xdg-activation, for the tests: asks the compositor
// of WAYLAND_DISPLAY for an activation token for the application id given
// as the argument, as a launcher without a window of its own does before
// it starts a program, and prints the token. Exit status 1 when the
// compositor offers no activation or gives no token.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "xdg-activation-v1-client-protocol.h"

namespace {

struct State {
    xdg_activation_v1* activation = nullptr;
    std::string token;
    bool done = false;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* state = static_cast<State*>(data);
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !state->activation)
        state->activation = static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void GlobalRemove(void*, wl_registry*, uint32_t) { }

const wl_registry_listener RegistryListener = {Global, GlobalRemove};

void Done(void* data, xdg_activation_token_v1*, const char* token)
{
    auto* state = static_cast<State*>(data);
    state->token = token;
    state->done = true;
}

const xdg_activation_token_v1_listener TokenListener = {Done};

}  // namespace

int main(int argc, char** argv)
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "activation_token: no Wayland display\n");
        return 1;
    }
    State state;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &state);
    wl_display_roundtrip(display);
    if (!state.activation) {
        std::fprintf(stderr, "activation_token: the compositor offers no xdg_activation_v1\n");
        wl_display_disconnect(display);
        return 1;
    }
    xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(state.activation);
    xdg_activation_token_v1_add_listener(request, &TokenListener, &state);
    if (argc > 1) xdg_activation_token_v1_set_app_id(request, argv[1]);
    xdg_activation_token_v1_commit(request);
    while (!state.done && wl_display_dispatch(display) >= 0) { }
    xdg_activation_token_v1_destroy(request);
    xdg_activation_v1_destroy(state.activation);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (state.token.empty()) return 1;
    std::printf("%s\n", state.token.c_str());
    return 0;
}
