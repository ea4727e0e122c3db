// The reference for the app's cold start: the least an SDL program does to show our first screen's
// kind of content headless. A software renderer on a 640 x 960 surface, one PNG, one CJK label,
// present, exit. usage: bare_sdl IMAGE.png FONT_FILE [FACE_INDEX]
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s IMAGE.png FONT_FILE [FACE_INDEX]\n", argv[0]);
        return 2;
    }
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = screen ? SDL_CreateSoftwareRenderer(screen) : nullptr;
    if (!renderer || TTF_Init() != 0) {
        fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Texture* image = IMG_LoadTexture(renderer, argv[1]);
    TTF_Font* font = TTF_OpenFontIndex(argv[2], 40, argc > 3 ? atol(argv[3]) : 0);
    SDL_Surface* text = font ? TTF_RenderUTF8_Blended(font, "真题练习", SDL_Color{0, 0, 0, 255}) : nullptr;
    SDL_Texture* label = text ? SDL_CreateTextureFromSurface(renderer, text) : nullptr;
    if (!image || !label) {
        fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, image, nullptr, nullptr);
    SDL_Rect at{320 - text->w / 2, 480 - text->h / 2, text->w, text->h};
    SDL_RenderCopy(renderer, label, nullptr, &at);
    SDL_RenderPresent(renderer);
    SDL_FreeSurface(text);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
    return 0;
}
