/*
 * Keeps a pointer to the latest Application constructed; destroying an earlier one leaves it in
 * place.
 */
#include "platform/Application.h"

namespace stage {

namespace {
Application* instance = nullptr;
}

Application* Application::getInstance() {
    return instance;
}

Application::Application() {
    instance = this;
}

Application::~Application() {
    if (instance == this) instance = nullptr;
}

}  // namespace stage
