// pawplay in a browser page (see runtime/web/page.h).

#include "pawplay.h"
#include "runtime/web/page.h"

int main(int argc, char** argv) {
    return rt::runPage(game::pawplay(), argc, argv);
}
