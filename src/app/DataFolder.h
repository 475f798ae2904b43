#pragma once

// The data folder (OrderDir of the live settings) of a job that writes into it: created when
// it does not exist. False, with the folder named on standard error and in the operator log,
// when the name stands for something that is not a folder or the folder cannot be made:
// nothing may then be written, for nothing would reach the upload.
bool prepareDataFolder();
