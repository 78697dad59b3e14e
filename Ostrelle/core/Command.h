#pragma once

// Everything a user can ask of Velbo, whichever way they ask: the tray menu,
// the application's keys, the board's buttons, the touch bar, the read-aloud
// key and the launcher's actions (served to later launches). Each of those
// maps its own input to a command; the shell performs it in one place.
enum class Command {
    chooseStop,
    switchPlatform, // to the next platform of the stop
    fullScreen,     // in or out of the full-screen station display
    toggleBoard,    // shows or hides the board
    closeBoard,     // hides the board
    toggleDim,      // dims the board or lights it again
    sendVehicle,    // a vehicle that comes at once
    sendLubricator, // the works tram
    // The quick-look demos, each after a moment, as their launch flags ask.
    demoTram,       // a test tram of the board's own rotation
    demoDelay,      // a test tram that is later sent back delayed
    demoEarly,      // three early vehicles, a second apart
    demoLubricator, // the works tram
    demoChristmas,  // decorated vehicles, one now and one every 25 s
    showSettings,
    checkForUpdates,
    readBoard,     // reads the stop and its departures aloud
    readDeparture, // reads one departure aloud
    showWelcome,   // the onboarding
    closeWindow,   // the active window
    hideApp,       // every window of the application
    quit,
};
