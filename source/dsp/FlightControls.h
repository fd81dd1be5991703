#pragma once

namespace selmo
{
/** The striker's and keeper's values for one block, after striker chaos and
    keeper chance: what the trajectory, the save echo, the reverb routing and
    the display use. */
struct FlightControls
{
    float spin = 0.0f; /**< effective spin as a fraction, −1..1 */
    float loft = 0.0f; /**< effective loft as a fraction, −1..1 */
    float keeperPos = 0.64f; /**< effective keeper position as a fraction, 0..1 */
    bool keeperChanceOn = false; /**< keeper chance is above 0 */
    bool keeperSaveDecision = true; /**< this cycle's chance decision: the keeper saves */
    bool keeperEngaged = true; /**< save at 50 % or more, or chance on and a save decided */
};
} // namespace selmo
