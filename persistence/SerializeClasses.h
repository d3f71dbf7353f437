// SerializeClasses: hands the class callbacks of the settings managers kept in serialize/ to the class registry.
#pragma once

// Run before RegisterAllClassCallbacks, as every layer above the object system does for its classes.
void HandOverSerializeClassCallbacks();
