/*
 * Runs Project1 on the native platform, declared first to outlive it.
 */
#include "app/project1.h"
#include "platform/native.h"

int main()
{
    platform::Native native;
    Project1 app(native.services());
    return app.run();
}
