/*
 * Holds a compile-time table of literal figures, one row per family, as plain constant data with
 * no behaviour of its own. The widths are typed in and not computed here, so a changed length
 * needs its width worked out again by hand. The array's size is part of its type: a row beyond the
 * 65 fails to compile, while a row too few leaves a last one with a null name and zeros.
 */
#pragma once

#include <array>

// What every family of the list is expected to be, written out by hand so
// that the suites check the family table against it rather than against itself.
namespace ArtTest {

// The rows fill these members by position, so a new order here means rewriting each row;
// exchanging the two int members would still compile and silently swap their values.
struct FamilyExpectation
{
    // Points at a string literal, so it is compared by its text and not by its address. Names
    // ending in # and a number share the part before it, and within such a group a higher number
    // goes with a greater length.
    const char *family;
    // Enters the width unrounded: 14.495 gives 15.195 × 13.2 × 1.18 = 236.7, hence 237.
    double length;
    // Rounded up, not to the nearest: a rail length of 14.0 gives 14.7 × 13.2 = 194.04, which
    // becomes 195.
    int width;
    // Depends on the kind of vehicle alone, whatever the length.
    int height;
    // Follows from no other column: tram_tatra_t3_classic and tram_historic_tatra_t2r agree in
    // length, width and height but differ here.
    bool lights;
};

// The whole table: width = ceil((length + 0.7) × 13.2 × s) with s = 1.18 for
// road vehicles, height 70 for rail and 83 for road vehicles.
inline constexpr std::array<FamilyExpectation, 65> familyExpectations = {{
    {"tram_skoda_15t_yellow", 31.4, 424, 70, true},
    {"tram_skoda_15t_silver", 31.4, 424, 70, true},
    {"tram_skoda_52t", 32.0, 432, 70, false},
    {"tram_skoda_14t", 30.25, 409, 70, true},
    {"tram_tatra_kt8", 30.3, 410, 70, false},
    {"tram_tatra_t3rp", 29.1, 394, 70, true},
    {"tram_tatra_t3plf", 29.1, 394, 70, true},
    {"tram_tatra_t3_classic", 14.0, 195, 70, true},
    {"tram_t3m2_dvc", 29.1, 394, 70, true},
    {"tram_tatra_t6a5", 30.34, 410, 70, false},
    {"tram_historic_tatra_t2r", 14.0, 195, 70, false},
    {"tram_lubricating_5572", 14.0, 195, 70, true},
    {"tram_skoda_13t_brno", 30.25, 409, 70, false},
    {"tram_evo2_brno", 21.65, 296, 70, false},
    {"tram_variolf2r_brno", 22.6, 308, 70, false},
    {"tram_tatra_kt8_brno", 30.3, 410, 70, false},
    {"tram_tatra_t6a5_brno", 30.34, 410, 70, false},
    {"tram_tatra_t3g_brno", 29.1, 394, 70, false},
    {"tram_skoda_03t_brno", 20.09, 275, 70, false},
    {"tram_stadler_nova_ostrava", 24.9, 338, 70, false},
    {"tram_skoda_40t_plzen", 29.0, 393, 70, false},
    {"tram_generic", 30.0, 406, 70, false},
    {"bus_sor_nb12", 12.18, 201, 83, true},
    {"bus_sor_nb18", 18.75, 303, 83, true},
    {"bus_solaris_urbino_89_le", 8.95, 151, 83, false},
    {"bus_solaris_urbino_105", 10.55, 176, 83, false},
    {"bus_sor_bn12", 11.79, 195, 83, false},
    {"bus_sor_icn95", 9.55, 160, 83, false},
    {"bus_sor_icn95_brno", 9.55, 160, 83, false},
    {"bus_sor_ens12", 12.0, 198, 83, false},
    {"bus_skoda_ecity_36bb", 12.02, 199, 83, false},
    {"bus_iveco_urbanway_18_hybrid", 18.0, 292, 83, false},
    {"bus_iveco_streetway_12m", 12.0, 198, 83, false},
    {"bus_iveco_streetway_18m", 18.75, 303, 83, false},
    {"bus_iveco_crossway_le_128", 12.76, 210, 83, false},
    {"bus_iveco_crossway_le_145", 14.495, 237, 83, false},
    {"trolleybus_skoda_32tr", 12.0, 198, 83, false},
    {"trolley_sor_tns18", 18.75, 303, 83, false},
    {"trolley_skoda_solaris_24m", 24.7, 396, 83, true},
    {"train_cd_express#1", 43.14, 579, 70, false},
    {"train_cd_express#2", 69.54, 928, 70, false},
    {"train_cd_express#3", 95.94, 1276, 70, false},
    {"train_regiojet#1", 45.3, 608, 70, false},
    {"train_regiojet#2", 71.7, 956, 70, false},
    {"train_regiojet#3", 98.1, 1305, 70, false},
    {"train_comfortjet#2", 72.33, 964, 70, false},
    {"train_comfortjet#3", 98.83, 1314, 70, false},
    {"train_pendolino#2", 55.3, 740, 70, false},
    {"train_pendolino#3", 81.2, 1082, 70, false},
    {"train_pendolino#4", 107.1, 1423, 70, false},
    {"train_cityelefant#2", 52.4, 701, 70, false},
    {"train_cityelefant#3", 78.8, 1050, 70, false},
    {"train_leoexpress#2", 38.0, 511, 70, false},
    {"train_leoexpress#3", 55.4, 741, 70, false},
    {"train_leoexpress#4", 72.8, 971, 70, false},
    {"train_regiopanter#2", 52.9, 708, 70, false},
    {"train_regiopanter#3", 79.4, 1058, 70, false},
    {"metro_m1#2", 38.596, 519, 70, false},
    {"metro_m1#3", 57.802, 773, 70, false},
    {"metro_m1#4", 77.008, 1026, 70, false},
    {"metro_m1#5", 96.214, 1280, 70, false},
    {"metro_8171m#2", 38.4, 517, 70, false},
    {"metro_8171m#3", 57.61, 770, 70, false},
    {"metro_8171m#4", 76.82, 1024, 70, false},
    {"metro_8171m#5", 96.03, 1277, 70, false},
}};

} // namespace ArtTest
