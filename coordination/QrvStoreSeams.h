// QrvStoreSeams.h: fills in, at start-up, the interfaces through which the records (datastore/)
// reach the layers above them: the catalogue reader of the catalogue client and the project
// hooks of this layer (see datastore/CQrvStoreSeams.h). Every program that reads catalogue
// data into records, places entities on pages or opens the entity-mapping file calls it once
// before it does.
#pragma once

void QrvStoreSeamsInstall();
