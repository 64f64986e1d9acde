#pragma once
// The values a braking run of the roller test leaves for the computations of its step:
// extremes of forces, pressures and command forces, parasitic forces, and the sample
// indexes at which the braking of a four-wheel-drive run began. The braking run, the
// parasitic-force reading and the end of the step fill it; the step computations read it
// and, for a four-wheel-drive axle, correct it. Forces in newton.

struct TVALORICORSA {
    double maxFrenoSX = 0, maxFrenoDX = 0;     // largest brake force of each side
    double minFrenoSX = 0, minFrenoDX = 0;     // force at the first braking sample
    double maxPressSX = 0, maxPressDX = 0;     // largest line pressure while the side's force rose
    double minPressSX = -1, minPressDX = -1;   // pressure at the first braking sample; -1 not taken
    double pressioneMassimaRaggiunta = 0;      // largest line pressure of the run
    double forzaParassitaSx = 0, forzaParassitaDx = 0;
    double maxPed = 0, maxPed2 = 0;            // largest first and second command force
    double ped4wd = 0, ped4wd_DX = 0;          // largest command force of the left / right run
    double deltaFrenoMAX = 0;                  // largest left-right difference of the step
    int i4wdsx = 0, i4wddx = 0;                // last sample before the braking of each run
};
